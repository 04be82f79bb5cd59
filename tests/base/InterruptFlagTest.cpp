#include <gtest/gtest.h>

#include <csignal>

#include "base/InterruptFlag.h"

namespace tarvex {
namespace {

// Each signal that stops a run only raises the flag: the process goes on, and a call blocked in
// the system is not restarted, so that the flag is seen.
TEST(InterruptFlag, CtrlCTermAndHangUpRaiseTheFlagAndEndNothing) {
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct sigaction before = {};
        ASSERT_EQ(sigaction(c.signal, nullptr, &before), 0);
        InterruptFlag::Install();
        InterruptFlag::Reset();
        EXPECT_FALSE(InterruptFlag::IsSet());
        ASSERT_EQ(std::raise(c.signal), 0);
        EXPECT_TRUE(InterruptFlag::IsSet());
        struct sigaction installed = {};
        ASSERT_EQ(sigaction(c.signal, nullptr, &installed), 0);
        EXPECT_EQ(installed.sa_flags & SA_RESTART, 0);
        EXPECT_NE(installed.sa_handler, SIG_DFL);
        InterruptFlag::Reset();
        EXPECT_FALSE(InterruptFlag::IsSet());
        ASSERT_EQ(sigaction(c.signal, &before, nullptr), 0);
    }
}

}  // namespace
}  // namespace tarvex
