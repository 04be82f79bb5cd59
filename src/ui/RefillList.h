#pragma once

#include <QStringList>

class QComboBox;

namespace tarvex {

// Replaces the items of a select-only list and then selects one (-1 for none), so that the list
// announces one change of selection, as setting it does, and none while it is filled.
void RefillList(QComboBox& list, const QStringList& items, int selected);

}  // namespace tarvex
