// The start-up scan of a directory tree of 10,000 files in 1,000 folders: the directory listing
// alone, the whole way through the window (the listing, an element Add for every entry, the
// sizes, the tree view filled and the window shown), and, for comparison on the same tree in the
// same process, `find DIR -printf '%s\n'`.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "settings/ProgramDirectory.h"
#include "sources/CatalogueScanner.h"
#include "support/WindowBenchmarks.h"
#include "ui/Main.h"

namespace {

constexpr int kTopFolders = 10;
constexpr int kSubFoldersEach = 99;  // with the top folders, 1,000 folders
constexpr int kFilesPerFolder = 10;  // 10,000 files
// The start directory, the folders and the files.
constexpr int kEntries = 1 + kTopFolders * (1 + kSubFoldersEach) * (1 + kFilesPerFolder);

void MakeFiles(const QString& folder, int seed) {
    QDir().mkpath(folder);
    for (int f = 0; f < kFilesPerFolder; ++f) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/file%1.dat").arg(f));
        const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        // Sparse files: the lengths are what counts, not the bytes.
        if (fd < 0 || ftruncate(fd, 1000 + seed * 10 + f) != 0) {
            std::abort();
        }
        close(fd);
    }
}

// The program's directory, with Tarvex.ini naming the tree "tree/" inside it; made once.
const QTemporaryDir& ProgramDir() {
    static const auto dir = [] {
        auto made = std::make_unique<QTemporaryDir>();
        const QString tree = made->filePath(QStringLiteral("tree"));
        int seed = 0;
        for (int t = 0; t < kTopFolders; ++t) {
            const QString top = tree + QStringLiteral("/top%1").arg(t);
            MakeFiles(top, seed++);
            for (int s = 0; s < kSubFoldersEach; ++s) {
                MakeFiles(top + QStringLiteral("/sub%1").arg(s), seed++);
            }
        }
        QFile ini(made->filePath(QStringLiteral("Tarvex.ini")));
        if (!ini.open(QIODevice::WriteOnly)) {
            std::abort();
        }
        ini.write("[Main]\nStartDir=" + QFile::encodeName(tree) + "/\n");
        return made;
    }();
    return *dir;
}

QString Tree() {
    return ProgramDir().filePath(QStringLiteral("tree"));
}

void BM_ScannerAlone(benchmark::State& state) {
    const QString tree = Tree();
    for (auto _ : state) {
        const tarvex::ScanOutcome outcome = tarvex::CatalogueScanner::Scan(tree, {"Root"});
        if (static_cast<int>(outcome.entries.size()) != kEntries) {
            state.SkipWithError("the scan did not find the whole tree");
        }
    }
}
BENCHMARK(BM_ScannerAlone)->Unit(benchmark::kMillisecond);

// The window's start-up from the question on, until the window with its tree is on the screen.
void BM_ScanThroughTheWindow(benchmark::State& state) {
    tarvex::ProgramDirectory::SetOverride(ProgramDir().path());
    for (auto _ : state) {
        state.PauseTiming();
        tarvex::bench::CountingDialogs dialogs(true);
        auto window = std::make_unique<tarvex::Main>(dialogs);
        state.ResumeTiming();
        window->Load();
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        if (window->State().Ents.Count() != kEntries + 1 || dialogs.messages != 0) {
            state.SkipWithError("the window did not get the whole tree");
        }
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    tarvex::ProgramDirectory::SetOverride(QString());
}
BENCHMARK(BM_ScanThroughTheWindow)->Unit(benchmark::kMillisecond);

void BM_FindPrintingSizes(benchmark::State& state) {
    const std::string command = "find '" + Tree().toStdString() + "' -printf '%s\\n' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("find failed");
        }
    }
}
BENCHMARK(BM_FindPrintingSizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tarvex::bench::RunWindowBenchmarks(argc, argv, [] { ProgramDir(); });
}
