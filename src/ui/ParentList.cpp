/*
 * Keeps a drop-down list in step with two hashes that give the first and last position of each
 * text. Fill and AppendAndSelect update items and hashes together, and Prune goes through Fill,
 * because removing an item shifts the positions behind it.
 */
#include "ui/ParentList.h"

#include <QComboBox>

#include "ui/DepthIndentDelegate.h"
#include "ui/RefillList.h"

namespace tarvex {

ParentList::ParentList(QComboBox& list, const std::function<int(const QString&)>& depthOf)
    : list_(list) {
    if (depthOf) {
        // The view does not own its delegate; as a child of the list it is deleted with it.
        list_.setItemDelegate(new DepthIndentDelegate(depthOf, &list_));
    }
}

void ParentList::Fill(const QStringList& names, int selected) {
    Reindex(names);
    RefillList(list_, names, selected);
}

void ParentList::AppendAndSelect(const QString& name) {
    list_.addItem(name);
    Index(name, list_.count() - 1);
    list_.setCurrentIndex(list_.count() - 1);
}

void ParentList::Select(int index) {
    list_.setCurrentIndex(index);
}

int ParentList::Selected() const {
    return list_.currentIndex();
}

QString ParentList::SelectedText() const {
    return list_.currentIndex() < 0 ? QString() : list_.currentText();
}

// The list is filled again only when something goes, in one pass, so that a prune costs the
// same however many items it removes.
void ParentList::Prune(const std::function<bool(const QString&)>& keep) {
    const int selected = list_.currentIndex();
    QStringList kept;
    int newSelected = -1;
    for (int i = 0; i < list_.count(); ++i) {
        const QString text = list_.itemText(i);
        if (keep(text)) {
            if (i == selected) {
                // The new position is the number of items kept so far: with A, B, C, C selected
                // and B refused, C moves from 2 to 1.
                newSelected = static_cast<int>(kept.size());
            }
            kept << text;
        }
    }
    if (kept.size() != list_.count()) {
        Fill(kept, newSelected);
    }
}

void ParentList::Index(const QString& name, int position) {
    // An existing first position is kept: A, B, A gives A the first position 0 and the last
    // position 2.
    first_.insert(name, first_.value(name, position));
    last_.insert(name, position);
}

void ParentList::Reindex(const QStringList& names) {
    first_.clear();
    last_.clear();
    for (int i = 0; i < names.size(); ++i) {
        Index(names[i], i);
    }
}

}  // namespace tarvex
