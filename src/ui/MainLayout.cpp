#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

#include "ui/Main.h"
#include "ui/Twips.h"

namespace tarvex {

namespace {

constexpr int kClientWidth = 7620;
constexpr int kClientHeight = 7170;
// The frames' width 4815 and a gap of 45 on either side.
constexpr int kFramesSpan = 4905;
constexpr int kGap = 45;

// Creates a control inside its parent at a place given in twips.
template <typename Control>
Control* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(Twips::Rect(left, top, width, height));
    return control;
}

}  // namespace

void Main::CreateControls() {
    TV1 = Place<QTreeWidget>(this, "TV1", 0, 0, 2715, 6435);
    TV1->setHeaderHidden(true);
    TV1->setColumnCount(1);
    TV1->setIconSize(QSize(ImageList::kSize, ImageList::kSize));
    // Every node is one line with an image of the same size. Saying so spares the view from
    // measuring the text of every row whenever it places a selection.
    TV1->setUniformRowHeights(true);
    // The column is at least as wide as the widest label (FillTree), so that a label wider than
    // the view is scrolled to rather than cut.
    TV1->header()->setStretchLastSection(true);
    TV1->setFrameStyle(QFrame::Box | QFrame::Plain);
    TV1->setLineWidth(1);
    // Every node keeps its children in ascending order of their texts. The header, hidden,
    // would otherwise start out descending.
    TV1->sortByColumn(0, Qt::AscendingOrder);
    TV1->setSortingEnabled(true);
    CreateContainerControls();
    CreateElementControls();
    CreateAdminControls();
}

void Main::CreateContainerControls() {
    frmCntnrs = Place<QGroupBox>(this, "frmCntnrs", 2760, 0, 4815, 2835);
    frmName = Place<QGroupBox>(frmCntnrs, "frmName", 60, 180, 4695, 675);
    T1 = Place<QLineEdit>(frmName, "T1", 60, 240, 4515, 315);
    frmCapacity = Place<QGroupBox>(frmCntnrs, "frmCapacity", 60, 900, 4695, 675);
    T2 = Place<QLineEdit>(frmCapacity, "T2", 60, 240, 4515, 315);
    frmCntnrsList = Place<QGroupBox>(frmCntnrs, "frmCntnrsList", 60, 1620, 4695, 675);
    C1 = Place<QComboBox>(frmCntnrsList, "C1", 60, 240, 4515, 315);
    cmdAdd = Place<QPushButton>(frmCntnrs, "cmdAdd", 120, 2400, 1455, 315);
    cmdEdit = Place<QPushButton>(frmCntnrs, "cmdEdit", 1680, 2400, 1455, 315);
    cmdDelete = Place<QPushButton>(frmCntnrs, "cmdDelete", 3240, 2400, 1455, 315);
}

void Main::CreateElementControls() {
    frmElmnts = Place<QGroupBox>(this, "frmElmnts", 2760, 2880, 4815, 3555);
    frmElName = Place<QGroupBox>(frmElmnts, "frmElName", 60, 180, 4695, 675);
    T3 = Place<QLineEdit>(frmElName, "T3", 60, 240, 4515, 315);
    frmElSize = Place<QGroupBox>(frmElmnts, "frmElSize", 60, 900, 4695, 675);
    T4 = Place<QLineEdit>(frmElSize, "T4", 60, 240, 4515, 315);
    frmElType = Place<QGroupBox>(frmElmnts, "frmElType", 60, 1620, 4695, 675);
    C2 = Place<QComboBox>(frmElType, "C2", 60, 240, 4515, 315);
    frmElParent = Place<QGroupBox>(frmElmnts, "frmElParent", 60, 2340, 4695, 675);
    C3 = Place<QComboBox>(frmElParent, "C3", 60, 240, 4515, 315);
    parents_ =
        std::make_unique<ParentList>(*C3, [this](const QString& name) { return GroupDepth(name); });
    cmdElAdd = Place<QPushButton>(frmElmnts, "cmdElAdd", 120, 3120, 1455, 315);
    cmdElEdit = Place<QPushButton>(frmElmnts, "cmdElEdit", 1680, 3120, 1455, 315);
    cmdElDelete = Place<QPushButton>(frmElmnts, "cmdElDelete", 3240, 3120, 1455, 315);
}

void Main::CreateAdminControls() {
    frmAdmin = Place<QGroupBox>(this, "frmAdmin", 2760, 6480, 4815, 675);
    cmdSave = Place<QPushButton>(frmAdmin, "cmdSave", 120, 240, 1455, 315);
    cmdLoad = Place<QPushButton>(frmAdmin, "cmdLoad", 1680, 240, 1455, 315);
    cmdResult = Place<QPushButton>(frmAdmin, "cmdResult", 3240, 240, 1455, 315);
}

void Main::SetFocusOrder() {
    QWidget* const order[] = {TV1,       T1,          T2,      C1,      cmdAdd,   cmdEdit,
                              cmdDelete, T3,          T4,      C2,      C3,       cmdElAdd,
                              cmdElEdit, cmdElDelete, cmdSave, cmdLoad, cmdResult};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    TV1->setFocus();
}

void Main::PlaceWindow() {
    const QSize client(Twips::ToPixels(kClientWidth), Twips::ToPixels(kClientHeight));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(client);
        return;
    }
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client, screen->availableGeometry()));
}

void Main::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyLayoutRule(Twips::FromPixels(event->size().width()),
                    Twips::FromPixels(event->size().height()));
}

// Only the tree changes size and only the three frames move; whatever is inside them stays.
void Main::ApplyLayoutRule(int W, int H) {
    TV1->resize(TV1->width(), Twips::ToPixels(H));
    if (W - kFramesSpan < 0) {
        return;
    }
    TV1->resize(Twips::ToPixels(W - kFramesSpan), TV1->height());
    const int left = Twips::ToPixels(Twips::FromPixels(TV1->width()) + kGap);
    for (QGroupBox* frame : {frmCntnrs, frmElmnts, frmAdmin}) {
        frame->move(left, frame->y());
    }
}

}  // namespace tarvex
