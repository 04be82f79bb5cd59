/*
 * Supplies one small tree, two containers and the literal report bytes expected for them. Inputs
 * and texts belong together: a changed name, size or capacity has to be carried into both reports.
 */
#include "support/ReportExamples.h"

#include "support/TreeBuilder.h"

namespace tarvex::test {

clsEntities ReportExamples::Tree() {
    // The builder adds up nothing, so Docs is given its 30 + 40 = 70 here.
    return TreeBuilder()
        .Group("Docs", {}, 70)
        .Element("a.txt", 30, "Docs")
        .Element("b.txt", 40, "Docs")
        .Element("c.txt", 60)
        .Element("d.txt", 200)
        .Build();
}

clsContainers ReportExamples::Containers() {
    clsContainers containers;
    containers.Add("Box A", 100);
    containers.Add("Box B", 50);
    return containers;
}

QByteArray ReportExamples::Lines(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* line : lines) {
        out += line;
        // The last line gets its CR LF too, so a report matches only if it ends with one.
        out += "\r\n";
    }
    return out;
}

QByteArray ReportExamples::FirstMethodText() {
    // Box A is filled exactly by 40 + 60, Box B keeps 50 - 30 = 20 free, and d.txt is larger than
    // either.
    return Lines({
        R"r(Container "Box A (100)":)r",
        R"r(1. Element "b.txt (40)".)r",
        R"r(2. Element "c.txt (60)".)r",
        "Total size: 100.",
        "Free size: 0.",
        "",
        "*** *** ***",
        "",
        R"r(Container "Box B (50)":)r",
        R"r(1. Element "a.txt (30)".)r",
        "Total size: 30.",
        "Free size: 20.",
        "",
        "*** *** ***",
        "",
        "Not sorted elements:",
        R"r(1. Element "d.txt (200)".)r",
        "Total size: 200.",
        "",
        "*** *** ***",
        "",
    });
}

QByteArray ReportExamples::SecondMethodHtml() {
    // Docs goes in whole and leaves 100 - 70 = 30 free. c.txt fits neither there nor in Box B's
    // 50, so 60 + 200 = 260 stays unsorted.
    return Lines({
        "<HTML>",
        "  <HEAD>",
        "    <TITLE>Result</TITLE>",
        "  </HEAD>",
        R"r(  <BODY BGCOLOR="#0000ff">)r",
        R"r(    <FONT COLOR="#ffffff"><B>)r",
        R"r(Container "Box A (100)":<BR>)r",
        R"r(1. Group "Docs (70)".<BR>)r",
        "Total size: 70.<BR>",
        "Free size: 30.<BR>",
        "<BR>",
        "*** *** ***<BR>",
        "<BR>",
        R"r(Container "Box B (50)":<BR>)r",
        "Empty.<BR>",
        "<BR>",
        "*** *** ***<BR>",
        "<BR>",
        "Not sorted elements:<BR>",
        R"r(1. Element "c.txt (60)".<BR>)r",
        R"r(2. Element "d.txt (200)".<BR>)r",
        "Total size: 260.<BR>",
        "<BR>",
        "*** *** ***<BR>",
        "<BR>",
        "    </B></FONT>",
        "  </BODY>",
        "</HTML>",
    });
}

}  // namespace tarvex::test
