/*
 * Checks the four answers of chooseConsole: a true first argument decides alone, and the second
 * counts only when the first is false.
 */
#include "host/console_attachment.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ConsoleChoice, TheParentsConsoleElseOneOfItsOwnUnderADebuggerElseNone) {
    EXPECT_EQ(chooseConsole(true, false), ConsoleChoice::attachedToParent);
    EXPECT_EQ(chooseConsole(true, true), ConsoleChoice::attachedToParent);
    EXPECT_EQ(chooseConsole(false, true), ConsoleChoice::ownConsole);
    EXPECT_EQ(chooseConsole(false, false), ConsoleChoice::none);
}

} // namespace
} // namespace quorvel
