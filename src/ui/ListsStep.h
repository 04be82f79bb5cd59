#pragma once

#include <QString>
#include <QStringList>
#include <QUndoCommand>

#include <functional>

#include "ui/ListsEdit.h"

namespace tarvex {

// One entry of the window's undo history: a recorded change of the lists, with what the window
// showed of them on either side of it, which an undo or a redo shows again.
class ListsStep : public QUndoCommand {
public:
    // What the window shows of the lists besides the lists themselves.
    struct View {
        QStringList parents;  // the items of the parent list, in their order
        int parent = -1;      // its selection
        int container = -1;   // the selection of the container list
        QString node;         // the key of the tree node to bring into view, or empty
    };
    // Shows the lists after a step, as the view describes them.
    using Show = std::function<void(const ListsEdit& edit, const View& view)>;

    // The edit has been made already: the first redo, which the history runs when it takes the
    // step, does nothing.
    ListsStep(ListsEdit edit, View before, View after, Show show);

    void undo() override;
    void redo() override;

private:
    ListsEdit edit_;
    View before_;
    View after_;
    Show show_;
    bool made_ = true;
};

}  // namespace tarvex
