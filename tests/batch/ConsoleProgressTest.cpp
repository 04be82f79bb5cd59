/*
 * Checks the progress line of a batch run by letting ConsoleProgress draw into a memory stream and
 * comparing the exact bytes, carriage returns included. Run progress and scan counts go through
 * the same object, and Finish wipes what they drew. The last test raises a real SIGINT, so it
 * changes process-wide state and has to put it back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "base/InterruptFlag.h"
#include "batch/ConsoleProgress.h"

namespace tarvex {
namespace {

// A stream in memory whose contents can be read back.
class MemoryStream {
public:
    MemoryStream() : stream_(open_memstream(&buffer_, &size_)) {}
    ~MemoryStream() {
        // Closing comes first because it can still flush into the buffer and update buffer_; the
        // memory from open_memstream is then the caller's to free.
        std::fclose(stream_);
        std::free(buffer_);
    }
    // The stream keeps the addresses of buffer_ and size_, and a copy would close and free the
    // same things twice.
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* Stream() const { return stream_; }
    QByteArray Contents() {
        // buffer_ and size_ are only dependable after a flush, so reading them without one could
        // miss the latest output.
        std::fflush(stream_);
        return QByteArray(buffer_, static_cast<qsizetype>(size_));
    }

private:
    // Declared before stream_, since members are initialized in this order: the null and zero must
    // be in place before open_memstream gets their addresses.
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* stream_;
};

const RunProgress kHalfway{2, 3, QStringLiteral("Box A"), 0.429};

TEST(ConsoleProgress, DrawsAChangedLineOnlyAndWipesItAtTheEnd) {
    MemoryStream out;
    const InterfaceStrings strings;
    ConsoleProgress progress(out.Stream(), true, 80, strings, std::chrono::milliseconds(0));
    EXPECT_TRUE(progress(kHalfway));
    EXPECT_TRUE(progress(kHalfway));
    // The fraction 0.429 is cut to 42%, not rounded to 43%.
    const QByteArray line = "Container 2 of 3, Box A: 42%";
    EXPECT_EQ(out.Contents(), "\r" + line);
    progress.Finish();
    EXPECT_EQ(out.Contents(), "\r" + line + "\r" + QByteArray(line.size(), ' ') + "\r");
}

TEST(ConsoleProgress, ShowsTheScanOnTheSameLineAsTheRun) {
    MemoryStream out;
    const InterfaceStrings strings;
    ConsoleProgress progress(out.Stream(), true, 80, strings, std::chrono::milliseconds(0));
    EXPECT_TRUE(progress.Scan(1536));
    const QByteArray line = "Building the tree: 1536 entries found";
    EXPECT_EQ(out.Contents(), "\r" + line);
    progress.Finish();
    EXPECT_EQ(out.Contents(), "\r" + line + "\r" + QByteArray(line.size(), ' ') + "\r");
}

TEST(ConsoleProgress, CutsTheLineToTheTerminalWidth) {
    MemoryStream out;
    const InterfaceStrings strings;
    ConsoleProgress progress(out.Stream(), true, 10, strings, std::chrono::milliseconds(0));
    progress(kHalfway);
    EXPECT_EQ(out.Contents(), "\rContainer");
}

TEST(ConsoleProgress, StaysSilentOffATerminalAndDuringTheDelay) {
    const struct {
        bool terminal;
        std::chrono::milliseconds delay;
    } cases[] = {{false, std::chrono::milliseconds(0)}, {true, std::chrono::hours(1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        MemoryStream out;
        const InterfaceStrings strings;
        ConsoleProgress progress(out.Stream(), c.terminal, 80, strings, c.delay);
        EXPECT_TRUE(progress(kHalfway));
        progress.Finish();
        // With no line drawn, Finish has nothing to wipe and writes no byte either.
        EXPECT_TRUE(out.Contents().isEmpty());
    }
}

TEST(ConsoleProgress, PercentIsWholeAndWithinBounds) {
    const InterfaceStrings strings;
    ConsoleProgress progress(nullptr, false, 80, strings);
    const struct {
        double fraction;
        const char* percent;
    } cases[] = {{0.0, "0%"}, {0.999, "99%"}, {1.0, "100%"}, {1.5, "100%"}, {-0.1, "0%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_TRUE(progress.LineText({1, 1, "B", c.fraction}).endsWith(c.percent));
    }
}

TEST(ConsoleProgress, CtrlCMakesTheCallbacksStopTheScanAndTheRun) {
    // Must come before the raise, as SIGINT would otherwise end the test process by default.
    InterruptFlag::Install();
    const InterfaceStrings strings;
    ConsoleProgress progress(nullptr, false, 80, strings);
    EXPECT_TRUE(progress(kHalfway));
    std::raise(SIGINT);
    EXPECT_TRUE(InterruptFlag::IsSet());
    EXPECT_FALSE(progress(kHalfway));
    EXPECT_FALSE(progress.Scan(256));
    InterruptFlag::Reset();
    EXPECT_TRUE(progress(kHalfway));
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace tarvex
