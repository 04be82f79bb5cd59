// Writes what the build makes from the batch command's table of options: the manual page
// tarvex-batch(1) from its template, the bash completion from its script, or the list of the
// options, one per line, against which the tests check the help, the page and the completion.

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

#include "base/AtomicFileWriter.h"
#include "base/StringNumbers.h"
#include "batch/BatchOptionTable.h"
#include "tools/CompletionScript.h"
#include "tools/ManualOptions.h"

namespace {

constexpr const char* kUsage =
    "Usage: tarvex-make-batch-docs manual|completion TEMPLATE OUTPUT\n"
    "       tarvex-make-batch-docs options\n";

int Fail(const char* what, const char* path) {
    std::fprintf(stderr, "tarvex-make-batch-docs: %s: %s\n", path, what);
    return 1;
}

int Make(const char* kind, const char* templatePath, const char* outputPath) {
    QFile file(QString::fromLocal8Bit(templatePath));
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail("cannot be read", templatePath);
    }
    const QString source = QString::fromUtf8(file.readAll());
    const bool manual = std::strcmp(kind, "manual") == 0;
    const QString made =
        manual ? tarvex::ManualOptions::Fill(source) : tarvex::CompletionScript::Fill(source);
    if (made.isEmpty()) {
        return Fail("lacks the lines that stand for the options", templatePath);
    }
    if (const auto error = tarvex::AtomicFileWriter::Write(
            QString::fromLocal8Bit(outputPath), made.toUtf8(), tarvex::str::SaveFailed)) {
        std::fprintf(stderr, "tarvex-make-batch-docs: %s\n", error->what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "options") == 0) {
        for (const tarvex::BatchOptionTable::Option& option : tarvex::BatchOptionTable::All()) {
            std::printf("%s\n", option.name);
            if (option.shortName != nullptr) {
                std::printf("%s\n", option.shortName);
            }
        }
        return 0;
    }
    if (argc == 4 &&
        (std::strcmp(argv[1], "manual") == 0 || std::strcmp(argv[1], "completion") == 0)) {
        return Make(argv[1], argv[2], argv[3]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
