/*
 * Reduces a collection to its names and a throwing action to an error number.
 */
#include "support/NamesAndErrors.h"

#include "base/TarvexError.h"

namespace tarvex::test {

QStringList Names(const clsEntities& ents) {
    QStringList names;
    for (const EntityPtr& e : ents) {
        names << e->EntityName();
    }
    return names;
}

int ErrorNumber(const std::function<void()>& action) {
    try {
        // Exceptions of other types pass on to the caller.
        action();
    } catch (const TarvexError& e) {
        return e.StringNumber();
    }
    return 0;
}

}  // namespace tarvex::test
