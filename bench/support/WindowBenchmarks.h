#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>

#include "ui/Dialogs.h"

// Shared by the benchmarks that drive the window; header-only, so that the benchmarks without a
// window need not link Qt Widgets.
namespace tarvex::bench {

// Counts what the window would show (a benchmark that meets a message fails) and gives one
// fixed answer to every question.
class CountingDialogs final : public Dialogs {
public:
    explicit CountingDialogs(bool answer) : answer_(answer) {}

    using Dialogs::Message;
    void Message(const QString&, const QString&) override { ++messages; }
    bool Question(const QString&) override { return answer_; }
    std::optional<SaveFileChoice> SaveFile(const SaveFileRequest&) override { return std::nullopt; }
    bool OpenDocument(const QString&) override { return true; }

    int messages = 0;

private:
    bool answer_;
};

// Runs the benchmarks with a QApplication on the offscreen platform, so that they need no
// display; `prepare` runs once before them.
inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare) {
        prepare();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tarvex::bench
