#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "search/ProgressGate.h"

namespace tarvex {
namespace {

// One thing a search tells the gate, and the share of the whole run it must report then.
struct Move {
    const char* what;
    std::function<void(ProgressGate&)> tell;
    double reported;
};

// Steps fill an eighth of the share that is left each, a share from the search itself moves on
// past them, and nothing ever goes back: a long container's bar keeps moving.
TEST(ProgressGate, StepsAndSharesMoveTheBarOnAndNeverBack) {
    const Move moves[] = {
        {"a new container of two", [](ProgressGate& g) { g.StartContainer(1, 2); }, 0.0},
        {"half a piece of work", [](ProgressGate& g) { g.SetStep(0.5); }, 0.5 / 16},
        {"a smaller step is ignored", [](ProgressGate& g) { g.SetStep(0.25); }, 0.5 / 16},
        {"the piece done", [](ProgressGate& g) { g.SetStep(1.0); }, 1.0 / 16},
        {"the next piece starts from there",
         [](ProgressGate& g) {
             g.BeginStep();
             g.SetStep(1.0);
         },
         (0.125 + 0.875 * 0.125) / 2},
        {"a share below the steps' is ignored", [](ProgressGate& g) { g.SetShare(0.1); },
         (0.125 + 0.875 * 0.125) / 2},
        {"a larger share moves on and drops the step", [](ProgressGate& g) { g.SetShare(0.5); },
         0.25},
        {"a step after it fills part of what is left", [](ProgressGate& g) { g.SetStep(1.0); },
         (0.5 + 0.5 * 0.125) / 2},
        {"the next container", [](ProgressGate& g) { g.StartContainer(2, 2); }, 0.5},
        {"its whole share", [](ProgressGate& g) { g.SetShare(1.0); }, 1.0},
    };
    std::vector<double> seen;
    ProgressGate gate([&seen](const SearchProgress& p) {
        seen.push_back(p.fraction);
        return true;
    });
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        move.tell(gate);
        gate.Report();
        ASSERT_FALSE(seen.empty());
        EXPECT_DOUBLE_EQ(seen.back(), move.reported);
    }
}

}  // namespace
}  // namespace tarvex
