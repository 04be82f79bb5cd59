#include <QComboBox>
#include <QLocale>

#include "base/StringNumbers.h"
#include "engine/TreeOperations.h"
#include "model/RecordFilePath.h"
#include "settings/NumberText.h"
#include "ui/KeyCode.h"
#include "ui/Main.h"
#include "ui/RecordFilePair.h"
#include "ui/RefillList.h"

namespace tarvex {

void Main::cmdSave_Click() {
    KeyUp(KeyCode::kF2, Qt::NoModifier);
}

void Main::cmdLoad_Click() {
    KeyUp(KeyCode::kF3, Qt::NoModifier);
}

QString Main::CntnrsFile() const {
    return state_.CntrsFileName.isEmpty() ? kDefaultCntnrsFile : state_.CntrsFileName;
}

QString Main::EntsFile() const {
    return state_.EntsFileName.isEmpty() ? kDefaultEntsFile : state_.EntsFileName;
}

RecordFilePair Main::ListFiles() const {
    return {RecordFilePath::Resolve(CntnrsFile()), RecordFilePath::Resolve(EntsFile())};
}

// Both files or neither; the pair they held before becomes the backup pair.
void Main::SaveLists() {
    try {
        ListFiles().Save(state_.Cntnrs, state_.Ents);
        state_.ListsUnsaved = false;
    } catch (const TarvexError& error) {
        dialogs_.Message(strings_.Message(error));
    }
}

void Main::LoadLists() {
    LoadListsFrom(ListFiles(), true);
}

// Both files are read into new lists first; the window's lists change only when both loaded,
// and, when they hold changes that no save wrote, only once those are kept in the recovery pair.
bool Main::LoadListsFrom(const RecordFilePair& files, bool keepUnsaved) {
    clsContainers cntnrs;
    clsEntities ents;
    try {
        cntnrs.LoadFromFile(files.CntnrsPath());
        ents.LoadFromFile(Text(str::Root), files.EntsPath());
    } catch (const TarvexError& error) {
        dialogs_.Message(strings_.Message(error) + QStringLiteral("\n\n") +
                         Text(str::LoadKeptLists));
        return false;
    }
    if (keepUnsaved && state_.ListsUnsaved && !KeepUnsavedLists(Text(str::LoadKeptLists))) {
        return false;
    }
    state_.ListsChanged = true;
    state_.ListsUnsaved = false;
    state_.Cntnrs = std::move(cntnrs);
    FillContainerList();
    state_.Ents = std::move(ents);
    FillParentList();
    CalcTotalSizes(state_.Ents, state_.Ents);
    FillTree();
    return true;
}

bool Main::KeepUnsavedLists(const QString& otherwise) {
    try {
        ListFiles().Recovery().Write(state_.Cntnrs, state_.Ents);
        return true;
    } catch (const TarvexError& error) {
        dialogs_.Message(TarvexError::Fill(Text(str::RecoveryNotKept), {strings_.Message(error)}) +
                         QStringLiteral("\n\n") + otherwise);
        return false;
    }
}

// A recovery pair older than the record files was written before a save that came later, so it
// is not offered; it stays where it is.
bool Main::OfferRecovery() {
    const RecordFilePair files = ListFiles();
    const RecordFilePair recovery = files.Recovery();
    if (!recovery.Exists() || !recovery.IsNotOlderThan(files)) {
        return false;
    }
    const QString when = QLocale::system().toString(recovery.LastModified(), QLocale::ShortFormat);
    if (!dialogs_.Question(TarvexError::Fill(Text(str::RecoveryOffer),
                                             {recovery.CntnrsPath(), recovery.EntsPath(), when}))) {
        recovery.Remove();
        return false;
    }
    if (!LoadListsFrom(recovery, false)) {
        return false;
    }
    // The record files still hold the lists from before.
    state_.ListsUnsaved = true;
    return true;
}

QString Main::ContainerItemText(const clsContainer& c) {
    return c.ContainerName() + QStringLiteral(" (") + NumberText::Format(c.ContainerCapacity()) +
           u')';
}

void Main::FillContainerList() {
    QStringList items;
    for (const ContainerPtr& c : state_.Cntnrs) {
        items << ContainerItemText(*c);
    }
    RefillList(*C1, items, static_cast<int>(items.size()) - 1);
}

void Main::FillParentList() {
    QStringList items;
    for (const EntityPtr& e : state_.Ents) {
        if (e->EntityType() == kRootType || e->IsGroup()) {
            items << e->EntityName();
        }
    }
    parents_->Fill(items, static_cast<int>(items.size()) - 1);
}

}  // namespace tarvex
