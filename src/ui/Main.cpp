#include "ui/Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUndoStack>

#include "base/StringNumbers.h"
#include "settings/Settings.h"
#include "ui/ProgramTitle.h"
#include "ui/RefillList.h"
#include "ui/ResultRun.h"
#include "ui/ResultView.h"

namespace tarvex {

Main::Main(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(IL1.Image(ImageList::kRoot));
    CD1.filters = {QStringLiteral("Text (*.txt)"), QStringLiteral("HTML (*.htm *.html)")};
    CD1.defaultSuffix = QStringLiteral("txt");
    CD1.fileName = QStringLiteral("result");
    CreateControls();
    CreateHistory();
    SetFocusOrder();
    PlaceWindow();
    ConnectCommands();
    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

// Out of line, where ResultRun is complete.
Main::~Main() = default;

void Main::Load() {
    state_.SortMethod = SortMethod::LeastFree;
    state_.Interactive = true;
    state_.Cntnrs = clsContainers();
    state_.Ents = clsEntities();
    state_.Result = DistributionResult();
    state_.Overview = ResultOverview();
    Settings settings;
    ReadSettings(settings);
    SetCaptions();
    CD1.title = Text(str::OutputFileName);
    FillTypeList();
    CreateRoot();
    // A save that the last run left half done is put right before the record files are looked
    // at; lists that were left unsaved come before anything else, the start-up scan included.
    PutRightCutShortSave();
    if (!OfferRecovery()) {
        OfferCatalogueScan(settings);
    }
    FillTree();
    state_.ListsChanged = true;
}

void Main::ReadSettings(const Settings& settings) {
    state_.LngFileName = settings.LngFileName();
    state_.CntrsFileName = settings.CntrsFileName();
    state_.EntsFileName = settings.EntsFileName();
    strings_ = InterfaceStrings(state_.LngFileName);
}

void Main::SetCaptions() {
    const std::pair<QGroupBox*, int> frames[] = {
        {frmCntnrs, str::ContainersFrame}, {frmName, str::ContainerNameFrame},
        {frmCapacity, str::CapacityFrame}, {frmCntnrsList, str::ContainerListFrame},
        {frmElmnts, str::ElementsFrame},   {frmElName, str::ElementNameFrame},
        {frmElSize, str::SizeFrame},       {frmElType, str::TypeFrame},
        {frmElParent, str::ParentFrame},   {frmAdmin, str::AdminFrame},
    };
    for (const auto& [frame, number] : frames) {
        frame->setTitle(Text(number));
    }
    const std::pair<QPushButton*, int> buttons[] = {
        {cmdAdd, str::ContainerAdd},       {cmdEdit, str::ContainerEdit},
        {cmdDelete, str::ContainerDelete}, {cmdElAdd, str::ElementAdd},
        {cmdElEdit, str::ElementEdit},     {cmdElDelete, str::ElementDelete},
        {cmdResult, str::Result},
    };
    for (const auto& [button, number] : buttons) {
        button->setText(Text(number));
    }
    cmdSave->setText(Text(str::Save) + QStringLiteral(" [F2]"));
    cmdLoad->setText(Text(str::Load) + QStringLiteral(" [F3]"));
    SetToolTips();
}

// The keys that no caption shows: F4, the sort keys and the undo keys.
void Main::SetToolTips() {
    cmdSave->setToolTip(Text(str::SaveTip));
    cmdLoad->setToolTip(Text(str::LoadTip));
    cmdResult->setToolTip(Text(str::ResultTip));
    for (QPushButton* button : {cmdAdd, cmdEdit, cmdDelete, cmdElAdd, cmdElEdit, cmdElDelete}) {
        button->setToolTip(Text(str::HistoryTip));
    }
}

void Main::FillTypeList() {
    RefillList(*C2, {Text(str::ElementType), Text(str::GroupType)}, 0);
}

void Main::CreateRoot() {
    const QString rootName = Text(str::Root);
    state_.Ents.Add(kRootType, false, nullptr, rootName, 0.0, rootName);
    parents_->Fill({rootName}, 0);
}

// Closing the window stops a distribution that is still running and asks nothing. Lists with
// changes that no save wrote go to the recovery pair, not to the record files; only when they
// cannot be kept there does it ask, and No goes back to the window with the lists as they are.
void Main::closeEvent(QCloseEvent* event) {
    if (state_.ListsUnsaved) {
        const std::optional<QString> notKept = KeepUnsavedLists();
        if (notKept &&
            !dialogs_.Question(*notKept + QStringLiteral("\n\n") + Text(str::CloseWithoutLists))) {
            event->ignore();
            return;
        }
        state_.ListsUnsaved = false;
    }
    run_.reset();
    if (resultView_) {
        resultView_->close();
    }
    QWidget::closeEvent(event);
}

void Main::ConnectCommands() {
    connect(cmdSave, &QPushButton::clicked, this, &Main::cmdSave_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &Main::cmdLoad_Click);
    connect(cmdResult, &QPushButton::clicked, this, &Main::cmdResult_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &Main::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &Main::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &Main::cmdDelete_Click);
    connect(C1, &QComboBox::currentIndexChanged, this, &Main::C1_Click);
    connect(cmdElAdd, &QPushButton::clicked, this, &Main::cmdElAdd_Click);
    connect(cmdElEdit, &QPushButton::clicked, this, &Main::cmdElEdit_Click);
    connect(cmdElDelete, &QPushButton::clicked, this, &Main::cmdElDelete_Click);
    connect(C2, &QComboBox::currentIndexChanged, this, &Main::C2_Click);
    // A click fills the element fields, and so does a move of the selection with the keyboard;
    // the program's selection of a node does not.
    connect(TV1, &QTreeWidget::itemClicked, this, &Main::TV1_NodeClick);
    connect(TV1, &QTreeWidget::currentItemChanged, this, &Main::TV1_CurrentChanged);
}

}  // namespace tarvex
