/*
 * Adds, changes and deletes containers from the fields T1 and T2 and the list C1. A command notes
 * the view, marks the lists as edited, changes them through a ListsEdit, brings C1 into line and
 * hands the edit to Record, so one click makes one step of the history. Row i of C1 stands for
 * member i + 1 of state_.Cntnrs, so both must change together.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "base/StringNumbers.h"
#include "settings/NumberText.h"
#include "settings/QuotedMessage.h"
#include "ui/Main.h"

namespace tarvex {

void Main::cmdAdd_Click() {
    if (!ContainerFieldsPass()) {
        return;
    }
    const ListsStep::View before = CurrentView();
    ListsEdited();
    auto c = std::make_shared<clsContainer>();
    c->SetContainerName(T1->text());
    c->SetContainerCapacity(*NumberText::Parse(T2->text()));
    ListsEdit edit(state_.Cntnrs, state_.Ents);
    edit.AppendContainer(c);
    {
        // An item added to an empty combo box becomes current at once; the signal is held back so
        // that SelectContainer alone announces the selection.
        const QSignalBlocker quiet(C1);
        C1->addItem(ContainerItemText(*c));
    }
    // Record reads C1 for the view after the step, so the new row must be selected before it runs.
    SelectContainer(C1->count() - 1);
    Record(std::move(edit), before);
}

// The selection stays, so the fields keep what was typed rather than the stored values.
void Main::cmdEdit_Click() {
    const int index = C1->currentIndex();
    if (state_.Cntnrs.IsEmpty() || index < 0 || !ContainerFieldsPass()) {
        return;
    }
    const ListsStep::View before = CurrentView();
    ListsEdited();
    ListsEdit edit(state_.Cntnrs, state_.Ents);
    edit.SetContainer(index + 1, T1->text(), *NumberText::Parse(T2->text()));
    C1->setItemText(index, ContainerItemText(*state_.Cntnrs.Item(index + 1)));
    Record(std::move(edit), before);
}

// Always the last item is selected afterwards, not a neighbour of the deleted one.
void Main::cmdDelete_Click() {
    const int index = C1->currentIndex();
    if (state_.Cntnrs.IsEmpty() || index < 0) {
        return;
    }
    const ListsStep::View before = CurrentView();
    ListsEdited();
    ListsEdit edit(state_.Cntnrs, state_.Ents);
    edit.RemoveContainer(index + 1);
    {
        const QSignalBlocker quiet(C1);
        C1->removeItem(index);
    }
    SelectContainer(C1->count() - 1);
    Record(std::move(edit), before);
}

void Main::C1_Click() {
    const int index = C1->currentIndex();
    if (index < 0) {
        return;
    }
    const clsContainer& c = *state_.Cntnrs.Item(index + 1);
    T1->setText(c.ContainerName());
    T2->setText(NumberText::Format(c.ContainerCapacity()));
}

bool Main::ContainerFieldsPass() {
    const QString name = T1->text();
    QString message;
    if (name.isEmpty()) {
        message = QuotedMessage(Text(str::FieldEmpty), Text(str::ContainerNameFrame));
    } else if (NumberText::IsNumeric(name)) {
        message = QuotedMessage(Text(str::FieldNumber), Text(str::ContainerNameFrame));
    } else if (!NumberText::IsNumeric(T2->text())) {
        message = Text(str::InputError);
    } else {
        return true;
    }
    dialogs_.Message(message);
    return false;
}

// Passing through -1 makes the second call a change, and so a signal, even for the row already
// current. With the last container deleted, index is -1 and no signal follows.
void Main::SelectContainer(int index) {
    {
        const QSignalBlocker quiet(C1);
        C1->setCurrentIndex(-1);
    }
    C1->setCurrentIndex(index);
}

}  // namespace tarvex
