#include <functional>

#include <QComboBox>
#include <QLocale>
#include <QUndoStack>

#include "base/StringNumbers.h"
#include "engine/TreeOperations.h"
#include "model/RecordFilePair.h"
#include "model/RecordFilePath.h"
#include "settings/NumberText.h"
#include "ui/KeyCode.h"
#include "ui/Main.h"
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

// Both files or neither; the pair they held before becomes the backup pair. Lists that the
// record format cannot hold are kept at once in the long form, so that the refusal loses nothing.
void Main::SaveLists() {
    try {
        ListFiles().Save(state_.Cntnrs, state_.Ents);
        MarkSaved();
    } catch (const TarvexError& error) {
        QString message = strings_.Message(error);
        if (!RecordFilePair::RecordsCanHold(state_.Cntnrs, state_.Ents)) {
            message += QStringLiteral("\n\n") + KeepInLongForm();
        }
        dialogs_.Message(message);
    }
}

QString Main::KeepInLongForm() {
    try {
        const RecordFilePair kept = ListFiles().KeepAsRecovery(state_.Cntnrs, state_.Ents);
        return TarvexError::Fill(Text(str::KeptInLongForm), {kept.CntnrsPath(), kept.EntsPath()});
    } catch (const TarvexError& error) {
        return TarvexError::Fill(Text(str::RecoveryNotKept), {strings_.Message(error)});
    }
}

void Main::LoadLists() {
    PutRightCutShortSave();
    LoadListsFrom(ListFiles(), LoadKind::Command);
}

// Both files are read into new lists first, and the window's lists change only when both
// loaded. For F3, lists with changes that no save wrote are replaced only on Yes, and only once
// they are kept in the recovery pair; a record file that is missing is created empty only then.
bool Main::LoadListsFrom(const RecordFilePair& files, LoadKind kind) {
    clsContainers cntnrs;
    clsEntities ents;
    const bool ready = Attempt([&] { files.Read(Text(str::Root), cntnrs, ents); }) &&
                       (kind == LoadKind::Recovery || MayReplaceLists(files)) &&
                       Attempt([&files] { files.CreateMissing(); });
    if (!ready) {
        return false;
    }
    const ListsStep::View before = CurrentView();
    ListsEdit edit(state_.Cntnrs, state_.Ents, kind == LoadKind::Command);
    edit.ReplaceLists(cntnrs, ents);
    state_.ListsChanged = true;
    FillContainerList();
    FillParentList();
    CalcTotalSizes(state_.Ents, state_.Ents);
    FillTree();
    if (kind == LoadKind::Command) {
        Record(std::move(edit), before);
    }
    MarkSaved();
    return true;
}

bool Main::Attempt(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const TarvexError& error) {
        dialogs_.Message(strings_.Message(error) + QStringLiteral("\n\n") +
                         Text(str::LoadKeptLists));
        return false;
    }
}

bool Main::MayReplaceLists(const RecordFilePair& files) {
    if (!state_.ListsUnsaved) {
        return true;
    }
    if (!dialogs_.Question(TarvexError::Fill(Text(str::LoadOverUnsaved),
                                             {files.CntnrsPath(), files.EntsPath()}))) {
        return false;
    }
    if (const std::optional<QString> notKept = KeepUnsavedLists()) {
        dialogs_.Message(*notKept + QStringLiteral("\n\n") + Text(str::LoadKeptLists));
        return false;
    }
    return true;
}

std::optional<QString> Main::KeepUnsavedLists() {
    try {
        ListFiles().KeepAsRecovery(state_.Cntnrs, state_.Ents);
        return std::nullopt;
    } catch (const TarvexError& error) {
        return TarvexError::Fill(Text(str::RecoveryNotKept), {strings_.Message(error)});
    }
}

void Main::PutRightCutShortSave() {
    const RecordFilePair::Recovered recovered = ListFiles().Recover();
    QStringList messages;
    for (const QString& directory : recovered.directories) {
        messages << TarvexError::Fill(Text(str::SaveTakenBack), {directory});
    }
    for (const QString& kept : recovered.kept) {
        messages << TarvexError::Fill(Text(str::SaveKeptForNextStart), {kept});
    }
    if (!messages.isEmpty()) {
        dialogs_.Message(messages.join(QStringLiteral("\n\n")));
    }
}

// A recovery pair older than the record files was written before a save that came later, so it
// is not offered; it stays where it is. No removes both forms of the pair.
bool Main::OfferRecovery() {
    const RecordFilePair files = ListFiles();
    const std::optional<RecordFilePair> recovery = files.FindRecovery();
    if (!recovery) {
        return false;
    }
    const QString when = QLocale::system().toString(recovery->LastModified(), QLocale::ShortFormat);
    if (!dialogs_.Question(TarvexError::Fill(
            Text(str::RecoveryOffer), {recovery->CntnrsPath(), recovery->EntsPath(), when}))) {
        files.Recovery().Remove();
        files.LongRecovery().Remove();
        return false;
    }
    if (!LoadListsFrom(*recovery, LoadKind::Recovery)) {
        return false;
    }
    // The record files still hold the lists from before: no state of the history is saved.
    history_->resetClean();
    SyncUnsaved();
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
