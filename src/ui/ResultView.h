#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "report/ResultOverview.h"
#include "settings/InterfaceStrings.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvex {

class Dialogs;
class ImageList;

// The stored result of the last distribution in the window, beside it and not modal: for each
// container a bar of how full it is (used and free, in the size's own number and in a readable
// unit) and what it received, a placed group opening to what lies below it; then what fitted
// nowhere. Entries are named by their paths below the folder that holds them all, which a line
// above the list names (EntryPaths), their full names in the tooltips. Buttons open the report
// and the folder that holds it.
class ResultView : public QDialog {
    Q_OBJECT

public:
    ResultView(QWidget* parent, Dialogs& dialogs, const InterfaceStrings& strings,
               const ImageList& images);

    // Shows this result from now on; reportPath is the file it was last written to.
    void SetResult(const ResultOverview& overview, const QString& reportPath);

    // Where a row keeps the full name of its entity; empty for the other rows.
    static constexpr int kNameRole = Qt::UserRole + 2;

private:
    void AddContainer(const ResultOverview::Container& c);
    void AddUnsorted(const ResultOverview& overview);
    QTreeWidgetItem* AddSection(const QString& name, const QString& size,
                                const std::vector<ResultOverview::Entry>& entries);
    // Adds the entries under a row, each below the entry it lies below.
    void AddEntries(QTreeWidgetItem* under, const std::vector<ResultOverview::Entry>& entries);
    void AddEmpty(QTreeWidgetItem* under);
    QString SizeText(double size) const;
    void Open(const QString& path);
    QString Text(int number) const { return strings_.StringFromIniFile(number); }

    Dialogs& dialogs_;
    const InterfaceStrings& strings_;
    const ImageList& images_;
    QString reportPath_;
    QString folder_;  // the folder that holds every entry, or empty
    QLabel* folderLabel_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* report_ = nullptr;
    QPushButton* openReport_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tarvex
