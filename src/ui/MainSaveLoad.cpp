#include <QComboBox>

#include "base/StringNumbers.h"
#include "engine/TreeOperations.h"
#include "model/RecordFilePath.h"
#include "settings/NumberText.h"
#include "ui/FileSnapshot.h"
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

// Both files or neither: when the entities cannot be saved, the containers file written just
// before gets its old contents back.
void Main::SaveLists() {
    try {
        const FileSnapshot oldCntnrs(RecordFilePath::Resolve(CntnrsFile()));
        state_.Cntnrs.SaveToFile(CntnrsFile());
        try {
            state_.Ents.SaveToFile(EntsFile());
        } catch (const TarvexError&) {
            oldCntnrs.Restore();
            throw;
        }
    } catch (const TarvexError& error) {
        dialogs_.Message(strings_.Message(error));
    }
}

// Both files are read into new lists first; the window's lists change only when both loaded.
void Main::LoadLists() {
    clsContainers cntnrs;
    clsEntities ents;
    try {
        cntnrs.LoadFromFile(CntnrsFile());
        ents.LoadFromFile(Text(str::Root), EntsFile());
    } catch (const TarvexError& error) {
        dialogs_.Message(strings_.Message(error) + QStringLiteral("\n\n") +
                         Text(str::LoadKeptLists));
        return;
    }
    state_.ListsChanged = true;
    state_.Cntnrs = std::move(cntnrs);
    FillContainerList();
    state_.Ents = std::move(ents);
    FillParentList();
    CalcTotalSizes(state_.Ents, state_.Ents);
    FillTree();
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
