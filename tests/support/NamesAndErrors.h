#pragma once

#include <QStringList>

#include <functional>

#include "model/clsEntities.h"

namespace tarvex::test {

// The members' names in position order.
QStringList Names(const clsEntities& ents);

// The string number of the TarvexError that the action throws, or 0 when it throws none.
int ErrorNumber(const std::function<void()>& action);

}  // namespace tarvex::test
