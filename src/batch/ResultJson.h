#pragma once

#include <QByteArray>

#include "engine/DistributionResult.h"

namespace tarvex {

// The result of a distribution as one JSON document, for scripts: "containers" in processing
// order, each with its "name", "capacity", "used" and "free" space and the placed "entities";
// then the "unsorted" entities, every candidate that fitted nowhere. An entity has a "name", a
// "kind" ("element", "group", or "other" with the stored "type" number) and a "size". Numbers
// are JSON numbers; the text is UTF-8.
class ResultJson {
public:
    static QByteArray Build(const DistributionResult& result);
};

}  // namespace tarvex
