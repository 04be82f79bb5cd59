/*
 * Fills the list with signals blocked, then drops Qt's automatic choice of the first item, so
 * selecting 0 still signals.
 */
#include "ui/RefillList.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace tarvex {

void RefillList(QComboBox& list, const QStringList& items, int selected) {
    {
        const QSignalBlocker quiet(list);
        list.clear();
        list.addItems(items);
        list.setCurrentIndex(-1);
    }
    list.setCurrentIndex(selected);
}

}  // namespace tarvex
