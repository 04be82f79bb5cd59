// Writes the language template (every interface string with its English default) to the file
// named on the command line; run by the build.

#include <QString>

#include <cstdio>

#include "base/AtomicFileWriter.h"
#include "base/StringNumbers.h"
#include "settings/LanguageTemplate.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: tarvex-make-language-template FILE\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (const auto error = tarvex::AtomicFileWriter::Write(
            path, tarvex::LanguageTemplate::Contents(), tarvex::str::SaveFailed)) {
        std::fprintf(stderr, "tarvex-make-language-template: %s\n", error->what());
        return 1;
    }
    return 0;
}
