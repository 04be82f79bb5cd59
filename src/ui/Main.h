#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "settings/InterfaceStrings.h"
#include "ui/Dialogs.h"
#include "ui/ImageList.h"
#include "ui/ListsStep.h"
#include "ui/ParentList.h"
#include "ui/WindowState.h"

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;

namespace tarvex {

class RecordFilePair;
class ResultRun;
class ResultView;
class ScanProgress;
class Settings;
struct ScanEntry;
struct ScanOutcome;

// The program's only window. It owns the working state, builds its captions from the interface
// strings at start-up, keeps its layout on resizing, sees every key before the focused control,
// shows the entity tree, edits both lists, saves and loads them, and runs the Result command. The
// class is split by concern:
//   Main.cpp                  construction and start-up
//   MainLayout.cpp            controls, geometry, the resize rule, focus order
//   MainKeys.cpp              the key filter and table, the sort-method message, the About box
//   MainHistory.cpp           the undo history of the lists: recording, Ctrl+Z, Ctrl+Shift+Z
//   MainSaveLoad.cpp          Save (F2) and Load (F3), the backup and the recovery pair
//   MainResult.cpp            the Result command, its report and the result view (F4)
//   MainTreeView.cpp          the entity tree view, the node click and the type-list rule
//   MainContainerCommands.cpp Add, Edit and Delete of containers, the container list
//   MainElementCommands.cpp   Add and Delete of elements and groups, the parent list's pruning
//   MainElementEdit.cpp       Edit of an element or group
//   MainCatalogueScan.cpp     the offer of the start-up scan and the tree built from it
class Main : public QWidget {
    Q_OBJECT

public:
    // Every box and dialog goes through `dialogs`, which must outlive the window.
    explicit Main(Dialogs& dialogs, QWidget* parent = nullptr);
    ~Main() override;

    // The start-up; runs once, before the window is shown.
    void Load();

    const WindowState& State() const { return state_; }

    // The element Add on what the element fields hold, as the Add button runs it. While
    // Interactive is cleared it makes no check for a name in use (a name that is taken is
    // refused with the collection's own message) and leaves the tree view alone, and the
    // start-up scan that clears it recomputes the sizes once at its end rather than after every
    // entry. True when the entity was added.
    bool AddElementFromFields(bool recomputeSizes);
    // Cleared only around the entries of the start-up scan.
    void SetInteractive(bool interactive) { state_.Interactive = interactive; }
    // True while the Result command's distribution runs.
    bool IsRunning() const { return run_ != nullptr; }

    // Where a tree node keeps its key (the entity's name).
    static constexpr int kNodeKeyRole = Qt::UserRole;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Main.cpp
    void ReadSettings(const Settings& settings);
    void SetCaptions();
    void SetToolTips();
    void FillTypeList();
    void CreateRoot();
    void ConnectCommands();
    QString Text(int SNum) const { return strings_.StringFromIniFile(SNum); }

    // MainLayout.cpp
    void CreateControls();
    void CreateContainerControls();
    void CreateElementControls();
    void CreateAdminControls();
    void SetFocusOrder();
    void PlaceWindow();
    void ApplyLayoutRule(int W, int H);

    // MainKeys.cpp
    bool IsOwnKeyEvent(QObject* watched, const QEvent& event) const;
    // True when the key was the window's: Esc, or an undo key.
    bool KeyPress(const QKeyEvent& event);
    // True when the key was one of the table's.
    bool KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void ChooseSortMethod(SortMethod method);
    void ShowSortMethod();
    void ShowAbout();
    QString AboutText() const;

    // MainKeys.cpp, the undo keys
    static bool IsHistoryKey(const QKeyEvent& event);

    // MainHistory.cpp
    void CreateHistory();
    // What the window shows of the lists now, with node as the tree node to bring into view.
    ListsStep::View CurrentView(const QString& node = QString()) const;
    // Takes a change made by a command into the history; before is the view from before it,
    // node the tree node to bring into view after it. Changes made while Interactive is cleared
    // are not recorded.
    void Record(ListsEdit edit, ListsStep::View before, const QString& node = QString());
    // Shows the lists after an undo or a redo.
    void ShowStep(const ListsEdit& edit, const ListsStep::View& view);
    void UndoStep();
    void RedoStep();
    // The lists are those of the record files now.
    void MarkSaved();
    void SyncUnsaved();

    // MainSaveLoad.cpp
    // Loading by F3, or from the recovery pair at the start, which is no step of the history.
    enum class LoadKind { Command, Recovery };
    void cmdSave_Click();
    void cmdLoad_Click();
    void SaveLists();
    // After a save that the record format refused: keeps the lists in the recovery pair of the
    // long form and says where, or says why it could not.
    QString KeepInLongForm();
    void LoadLists();
    // Reads a pair of files and puts their lists in the place of the window's. F3 asks first
    // when the lists hold changes that no save wrote, and keeps them in the recovery pair. True
    // when the lists were replaced.
    bool LoadListsFrom(const RecordFilePair& files, LoadKind kind);
    // Runs a step of a load; when it throws, says why and that the lists stay, and returns false.
    bool Attempt(const std::function<void()>& step);
    // F3's question, for lists with changes that no save wrote, and the recovery pair that keeps
    // them on Yes; true when the load may go ahead.
    bool MayReplaceLists(const RecordFilePair& files);
    // Writes lists with changes that no save wrote to the recovery pair; nothing when it did,
    // else the message that says why it could not.
    std::optional<QString> KeepUnsavedLists();
    // Offers a recovery pair that is not older than the record files; true when it was loaded.
    bool OfferRecovery();
    // Takes back a save of the record files that was cut short (the program ended among its
    // renames) and removes its temporary files; says so only when the files changed back or
    // could not all be put back.
    void PutRightCutShortSave();
    QString CntnrsFile() const;
    QString EntsFile() const;
    RecordFilePair ListFiles() const;
    void FillContainerList();
    void FillParentList();
    static QString ContainerItemText(const clsContainer& c);

    // MainResult.cpp
    void cmdResult_Click();
    void OnRunFinished();
    void ReportStep();
    bool GetFileName();
    bool WriteReport();
    // Has the desktop open the report; when it cannot, says so and offers the result view.
    void OpenReport();
    // Shows the stored result beside the window, or says that there is none yet.
    void ShowResultView();

    // MainTreeView.cpp
    // Builds the tree anew, scrolled to the top, as after a load.
    void FillTree();
    // Builds the tree again after an edit: the view keeps its scroll position and brings the
    // node of shownKey, if there is one, into view, its ancestors expanded.
    void RefillTree(const QString& shownKey);
    // The item of shownKey, or null.
    QTreeWidgetItem* BuildTree(const QString& shownKey);
    void TV1_NodeClick(const QTreeWidgetItem* node);
    void C2_Click();
    // Fills the element fields from a node that the user selected with the keyboard; the
    // program's own selection of a node leaves them alone.
    void TV1_CurrentChanged(const QTreeWidgetItem* node);
    // How many ancestors the entity of that exact name has: 0 for the root and any name that is
    // not in the tree.
    int GroupDepth(const QString& name) const;
    // The selected node of the tree, or null.
    QTreeWidgetItem* SelectedNode() const;
    static QString NodeKey(const QTreeWidgetItem& node);

    // MainContainerCommands.cpp
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void C1_Click();
    // The first failing check of the container fields shows its message; true when all pass.
    bool ContainerFieldsPass();
    // Selects an item of C1 so that C1_Click runs, even when the toolkit moved the selection
    // there on its own while the items changed.
    void SelectContainer(int index);

    // MainElementCommands.cpp
    // The items of the type list C2: an entity's type is its item's index plus 1.
    static constexpr int kElementItem = 0;
    static constexpr int kGroupItem = 1;
    void cmdElAdd_Click();
    void cmdElDelete_Click();
    bool AddFieldsPass();
    // The type chosen in C2, and the size for it: T4 read as a number for an element, 0 for a
    // group, whose size is computed from its children.
    int16_t TypeFromFields() const;
    double SizeFromFields() const;
    // Checks 1 and 2 of Add and of Edit: the name field is neither empty nor a number.
    bool NameFieldPasses();
    bool Refuse(const QString& message);
    // Every accepted change of a list: the next Result computes again, and closing keeps the
    // lists in the recovery pair unless a save comes first. The scan's entries are not changes
    // that need keeping.
    void ListsEdited();
    void PruneParentList();
    // Some member of the tree has a parent of that exact name.
    bool NamedAsParent(const clsEntity& parent) const;
    // The position of the first item of C3 with exactly this text, or -1.
    int IndexOfParent(const QString& Par) const { return parents_->IndexOf(Par); }
    // Recomputes the group sizes and rebuilds the tree, keeping its place (RefillTree).
    void RefreshTree(const QString& shownKey);
    // A new entity of the values given, not yet in the tree.
    static EntityPtr NewEntity(int16_t type, bool hasChildren, EntityPtr parent,
                               const QString& name, double size);

    // MainCatalogueScan.cpp
    // What the element fields hold and select.
    struct ElementFields {
        QString name, size;
        int type = -1, parent = -1;
    };
    void OfferCatalogueScan(Settings& settings);
    static QString ShownDirectory(const QString& startDir);
    void ScanCatalogue(const QString& startDir, bool followLinks);
    // False once the user cancelled.
    bool AddScanEntries(const std::vector<ScanEntry>& entries, ScanProgress& progress);
    // Fills the element fields with the entry as a user would and runs Add on them.
    void AddScanEntry(const ScanEntry& entry);
    void ReportLeftOut(const ScanOutcome& outcome);
    ElementFields TakeElementFields() const;
    // The root alone in the tree and the parent list, and the fields as they were.
    void RestoreBeforeScan(const ElementFields& fields);

    // MainElementEdit.cpp
    void cmdElEdit_Click();
    // Checks 1 and 2: the entity of the selected node, or null once a message was shown.
    EntityPtr EditedEntity();
    bool EditFieldsPass(const clsEntity& E);
    void ApplyEdit(const EntityPtr& E);
    // Takes E out and adds it again at the end, under its new name, with the values of the
    // fields and N as parent; its children follow it. Returns the entity as it is now.
    EntityPtr Readd(ListsEdit& edit, const EntityPtr& E, const EntityPtr& N);
    void SelectEditedGroup(const QString& name);

    Dialogs& dialogs_;
    WindowState state_;
    InterfaceStrings strings_;
    SaveFileRequest CD1;  // the report's save dialog; remembers the last chosen name
    ImageList IL1;
    std::unique_ptr<ResultRun> run_;
    std::unique_ptr<ResultView> resultView_;  // made when first shown
    std::unique_ptr<ParentList> parents_;     // owns the items of C3
    std::unique_ptr<QUndoStack> history_;     // the changes of the lists, for undo and redo
    bool fillingTree_ = false;                // the tree is rebuilt, and its selection with it

    QTreeWidget* TV1 = nullptr;
    QGroupBox* frmCntnrs = nullptr;
    QGroupBox* frmName = nullptr;
    QLineEdit* T1 = nullptr;
    QGroupBox* frmCapacity = nullptr;
    QLineEdit* T2 = nullptr;
    QGroupBox* frmCntnrsList = nullptr;
    QComboBox* C1 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QGroupBox* frmElmnts = nullptr;
    QGroupBox* frmElName = nullptr;
    QLineEdit* T3 = nullptr;
    QGroupBox* frmElSize = nullptr;
    QLineEdit* T4 = nullptr;
    QGroupBox* frmElType = nullptr;
    QComboBox* C2 = nullptr;
    QGroupBox* frmElParent = nullptr;
    QComboBox* C3 = nullptr;
    QPushButton* cmdElAdd = nullptr;
    QPushButton* cmdElEdit = nullptr;
    QPushButton* cmdElDelete = nullptr;
    QGroupBox* frmAdmin = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdResult = nullptr;
};

}  // namespace tarvex
