#pragma once

#include <QByteArray>

#include <initializer_list>

#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex::test {

// The small distribution example that the report and the batch command are checked on:
// containers Box A (100) and Box B (50); under the root the group Docs holding a.txt (30) and
// b.txt (40), then c.txt (60) and d.txt (200).
class ReportExamples {
public:
    // Docs carries its computed size, 70.
    static clsEntities Tree();
    static clsContainers Containers();

    // The text report of sort method 1 and the HTML report of sort method 2, byte for byte.
    static QByteArray FirstMethodText();
    static QByteArray SecondMethodHtml();

    // The lines joined, each ending in CR LF.
    static QByteArray Lines(std::initializer_list<const char*> lines);
};

}  // namespace tarvex::test
