/*
 * Checks that terminal detection agrees with isatty for the standard output and error streams, and
 * says no for a string stream.
 */
#include "platform/console/TerminalStream.h"

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace tarnwick {
namespace {

TEST(IsTerminal, AsksTheDescriptorOfAStandardStreamAndSaysNoForOthers) {
    std::ostringstream text;
    EXPECT_FALSE(IsTerminal(text));
    EXPECT_EQ(IsTerminal(std::cerr), ::isatty(STDERR_FILENO) == 1);
    EXPECT_EQ(IsTerminal(std::cout), ::isatty(STDOUT_FILENO) == 1);
}

} // namespace
} // namespace tarnwick
