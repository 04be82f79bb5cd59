/*
 * Builds a two-column tree from a ResultOverview, with the report's path and buttons for opening
 * it below. SetResult replaces everything shown: it stores the path and the common folder first,
 * then adds a section for each container and a last one for the entries left over. The sections
 * share AddSection and AddEntries, which hang the entries under a bold row and shorten their
 * names. The buttons read the stored path when clicked, so they follow the latest result.
 */
#include "ui/ResultView.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "settings/NumberText.h"
#include "settings/ReadableSize.h"
#include "ui/Dialogs.h"
#include "ui/EntityTreeAdaptor.h"
#include "ui/EntryPaths.h"
#include "ui/FillBarDelegate.h"
#include "ui/ImageList.h"

namespace tarvex {

namespace {

constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;

}  // namespace

ResultView::ResultView(QWidget* parent, Dialogs& dialogs, const InterfaceStrings& strings,
                       const ImageList& images)
    : QDialog(parent), dialogs_(dialogs), strings_(strings), images_(images) {
    setObjectName(QStringLiteral("resultView"));
    setModal(false);
    setWindowTitle(Text(str::Result));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("resultTree"));
    tree_->setColumnCount(2);
    tree_->setHeaderHidden(true);
    // Qt then measures one row and uses its height for all, so the rows must stay equally tall.
    tree_->setUniformRowHeights(true);
    // A view does not take ownership of its delegate, so the tree is made the parent that deletes
    // it.
    tree_->setItemDelegateForColumn(kSizeColumn, new FillBarDelegate(tree_));
    // The rows name paths below the common folder, whose end (the file, and the folders just
    // above it) says the most.
    tree_->setTextElideMode(Qt::ElideLeft);
    // Otherwise the size column, being the last, would be stretched too instead of keeping to its
    // contents.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
    folderLabel_ = new QLabel(this);
    folderLabel_->setObjectName(QStringLiteral("commonFolder"));
    folderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps a path that contains characters such as < or & from being read as rich text.
    folderLabel_->setTextFormat(Qt::PlainText);
    report_ = new QLabel(this);
    report_->setObjectName(QStringLiteral("reportPath"));
    report_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    report_->setTextFormat(Qt::PlainText);
    openReport_ = new QPushButton(Text(str::OpenReport), this);
    openReport_->setObjectName(QStringLiteral("openReport"));
    openFolder_ = new QPushButton(Text(str::OpenFolder), this);
    openFolder_->setObjectName(QStringLiteral("openFolder"));
    close_ = new QPushButton(Text(str::Close), this);
    close_->setObjectName(QStringLiteral("close"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openReport_);
    buttons->addWidget(openFolder_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderLabel_);
    layout->addWidget(tree_);
    layout->addWidget(report_);
    layout->addLayout(buttons);
    resize(760, 480);

    connect(openReport_, &QPushButton::clicked, this, [this] { Open(reportPath_); });
    connect(openFolder_, &QPushButton::clicked, this,
            [this] { Open(QFileInfo(reportPath_).absolutePath()); });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

void ResultView::SetResult(const ResultOverview& overview, const QString& reportPath) {
    reportPath_ = reportPath;
    // Must be set before rows are added, since AddEntries cuts this folder from the names of the
    // entries directly under a section.
    folder_ = EntryPaths::CommonFolder(overview);
    folderLabel_->setText(TarvexError::Fill(Text(str::PathsBelow), {folder_}));
    folderLabel_->setVisible(!folder_.isEmpty());
    tree_->clear();
    for (const ResultOverview::Container& c : overview.containers) {
        AddContainer(c);
    }
    AddUnsorted(overview);
    report_->setText(TarvexError::Fill(Text(str::ReportFile), {reportPath}));
    // Without a path there is nothing for either button to open.
    openReport_->setEnabled(!reportPath.isEmpty());
    openFolder_->setEnabled(!reportPath.isEmpty());
}

void ResultView::AddContainer(const ResultOverview::Container& c) {
    QTreeWidgetItem* row =
        AddSection(c.name + QStringLiteral(" (") + NumberText::Format(c.capacity) + u')',
                   TarvexError::Fill(Text(str::ResultFill),
                                     {NumberText::Format(c.used), ReadableSize::Text(c.used),
                                      NumberText::Format(c.free), ReadableSize::Text(c.free)}),
                   c.entries);
    // The column cuts long text at the left, so the tooltip gives the container's name in full.
    row->setToolTip(kNameColumn, row->text(kNameColumn));
    // The filled share: 50 used of 200 gives 0.25. A capacity of zero gives 0.0 and avoids the
    // division.
    row->setData(kSizeColumn, FillBarDelegate::kFillRole,
                 c.capacity > 0 ? c.used / c.capacity : 0.0);
}

// Sets no kFillRole, as these entries have no capacity to be measured against.
void ResultView::AddUnsorted(const ResultOverview& overview) {
    AddSection(Text(str::NotSorted), SizeText(overview.unsortedTotal), overview.unsorted);
}

// A top-level row in bold with its entries below it, open.
QTreeWidgetItem* ResultView::AddSection(const QString& name, const QString& size,
                                        const std::vector<ResultOverview::Entry>& entries) {
    auto* row = new QTreeWidgetItem(tree_);
    row->setText(kNameColumn, name);
    row->setText(kSizeColumn, size);
    QFont bold = row->font(kNameColumn);
    bold.setBold(true);
    row->setFont(kNameColumn, bold);
    if (entries.empty()) {
        AddEmpty(row);
    }
    AddEntries(row, entries);
    row->setExpanded(true);
    return row;
}

// Turns the flat list into a tree. An entry's parent is an index into the same list, or negative
// for an entry directly under the section. A parent must stand before its children, because rows
// holds only the rows made so far. With parents -1, 0, 1 the second row goes under the first and
// the third under the second.
void ResultView::AddEntries(QTreeWidgetItem* under,
                            const std::vector<ResultOverview::Entry>& entries) {
    std::vector<QTreeWidgetItem*> rows;
    rows.reserve(entries.size());
    for (const ResultOverview::Entry& e : entries) {
        // A negative parent becomes a huge index here, so both uses below test e.parent first.
        const auto parentIndex = static_cast<size_t>(e.parent);
        QTreeWidgetItem* parent = e.parent < 0 ? under : rows[parentIndex];
        auto* row = new QTreeWidgetItem(parent);
        // Below a placed folder, the path below it.
        const QString& folder = e.parent < 0 ? folder_ : entries[parentIndex].name;
        row->setText(kNameColumn, EntryPaths::Below(e.name, folder));
        row->setToolTip(kNameColumn, e.name);
        row->setIcon(kNameColumn, images_.Image(EntityTreeAdaptor::ImageKey(e.type)));
        // Keeps the full name readable from the row, since the text shown is shortened.
        row->setData(kNameColumn, kNameRole, e.name);
        row->setText(kSizeColumn, SizeText(e.size));
        row->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        // Each entry adds exactly one row, so an index into entries is also the index of its row.
        rows.push_back(row);
    }
}

// Leaves kNameRole unset, which tells this row from those of entities.
void ResultView::AddEmpty(QTreeWidgetItem* under) {
    auto* row = new QTreeWidgetItem(under);
    row->setText(kNameColumn, Text(str::Empty));
}

QString ResultView::SizeText(double size) const {
    return NumberText::Format(size) + QStringLiteral(" (") + ReadableSize::Text(size) + u')';
}

// Takes the report or its folder; a failure to open either is told in a message that names the
// path.
void ResultView::Open(const QString& path) {
    if (!dialogs_.OpenDocument(path)) {
        dialogs_.Message(TarvexError::Fill(Text(str::NotOpened), {path}));
    }
}

}  // namespace tarvex
