#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "settings/InterfaceStrings.h"
#include "ui/Dialogs.h"
#include "ui/ImageList.h"
#include "ui/WindowState.h"

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tarvex {

class ResultRun;
class Settings;

// The program's only window. It owns the working state, builds its captions from the interface
// strings at start-up, keeps its layout on resizing, sees every key before the focused control,
// saves and loads both lists, and runs the Result command. The class is split by concern:
//   Main.cpp                  construction and start-up
//   MainLayout.cpp            controls, geometry, the resize rule, focus order
//   MainKeys.cpp              the key filter and table, the sort-method message, the About box
//   MainSaveLoad.cpp          Save (F2) and Load (F3)
//   MainResult.cpp            the Result command and its report
//   MainTreeView.cpp          the entity tree view
// The editing commands of containers and entities belong in MainContainerCommands.cpp and
// MainElementCommands.cpp.
class Main : public QWidget {
    Q_OBJECT

public:
    // Every box and dialog goes through `dialogs`, which must outlive the window.
    explicit Main(Dialogs& dialogs, QWidget* parent = nullptr);
    ~Main() override;

    // The start-up; runs once, before the window is shown.
    void Load();

    const WindowState& State() const { return state_; }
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
    void FillTypeList();
    void CreateRoot();
    void OfferCatalogueScan(Settings& settings);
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
    static void FillList(QComboBox& list, const QStringList& items, int selected);

    // MainKeys.cpp
    bool IsOwnKeyEvent(QObject* watched, const QEvent& event) const;
    void KeyPress(const QKeyEvent& event);
    // True when the key was one of the table's.
    bool KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void ChooseSortMethod(int16_t method);
    void ShowSortMethod();
    void ShowAbout();
    QString AboutText() const;

    // MainSaveLoad.cpp
    void cmdSave_Click();
    void cmdLoad_Click();
    void SaveLists();
    void LoadLists();
    QString CntnrsFile() const;
    QString EntsFile() const;
    void FillContainerList();
    void FillParentList();

    // MainResult.cpp
    void cmdResult_Click();
    void OnRunFinished();
    void ReportStep();
    bool GetFileName();
    bool WriteReport();

    // MainTreeView.cpp
    void FillTree();

    Dialogs& dialogs_;
    WindowState state_;
    InterfaceStrings strings_;
    SaveFileRequest CD1;  // the report's save dialog; remembers the last chosen name
    ImageList IL1;
    std::unique_ptr<ResultRun> run_;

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
