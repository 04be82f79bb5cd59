#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;

namespace tarvex {

// The parent list of the element fields: the root's name first, then the names of groups in the
// order in which they were appended. It owns the items of its drop-down list (nothing else adds
// or removes any) and keeps an index of their texts, so that finding a parent by name takes no
// walk through the list. Texts are compared exactly, letter case included. Given the depth of
// each name in the tree, the open list shows the items indented by it, their texts unchanged.
class ParentList {
public:
    explicit ParentList(QComboBox& list, const std::function<int(const QString&)>& depthOf = {});

    // Replaces the items, then selects one (-1 for none).
    void Fill(const QStringList& names, int selected);
    // Appends a name and selects it.
    void AppendAndSelect(const QString& name);

    void Select(int index);
    int Selected() const;
    // The selected item's text; empty when there is no selection.
    QString SelectedText() const;

    // The first item whose text equals name, or -1.
    int IndexOf(const QString& name) const { return first_.value(name, -1); }
    // The last item whose text equals name, or -1.
    int LastIndexOf(const QString& name) const { return last_.value(name, -1); }

    // Removes every item whose text keep refuses. The selected item stays selected; when it is
    // removed, the list has no selection afterwards.
    void Prune(const std::function<bool(const QString&)>& keep);

private:
    void Index(const QString& name, int position);
    void Reindex(const QStringList& names);

    QComboBox& list_;
    QHash<QString, int> first_;
    QHash<QString, int> last_;
};

}  // namespace tarvex
