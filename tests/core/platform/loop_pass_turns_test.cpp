#include "core/platform/loop_pass_turns.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

// Takes `turns` turns, noting each one it got.
QCoro::Task<> takeTurns(std::string name, int turns, std::vector<std::string>& log) {
    for (int turn = 1; turn <= turns; ++turn) {
        co_await LoopPassTurns::ofThisThread().next();
        log.push_back(name + std::to_string(turn));
    }
}

// Two downloads finishing pages at the same moment: one turn per pass, first asked first served, and a
// turn asked for during a turn comes after those already waiting.
TEST(LoopPassTurnsTest, OneTurnPerPassInTheOrderAsked) {
    std::vector<std::string> log;
    auto first = takeTurns("a", 2, log);
    auto second = takeTurns("b", 2, log);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(LoopPassTurns::ofThisThread().waiting(), 2u);

    const std::vector<std::vector<std::string>> expected{
        {"a1"}, {"a1", "b1"}, {"a1", "b1", "a2"}, {"a1", "b1", "a2", "b2"}};
    for (const auto& afterPass : expected) {
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(log, afterPass);
    }
    EXPECT_EQ(LoopPassTurns::ofThisThread().waiting(), 0u);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.size(), 4u);
}

} // namespace
} // namespace quorvel
