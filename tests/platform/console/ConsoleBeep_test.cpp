/*
 * Checks that a beep writes one bell character when the object was told its stream is a terminal,
 * and writes nothing but is still counted when it was not.
 */
#include "platform/console/ConsoleBeep.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tarnwick {
namespace {

TEST(ConsoleBeep, RingsTheBellOnlyOnATerminalAndCountsEveryBeep) {
    std::ostringstream terminal;
    std::ostringstream redirected;
    ConsoleBeep onTerminal(terminal, true);
    ConsoleBeep onFile(redirected, false);
    onTerminal.Beep();
    onTerminal.Beep();
    onFile.Beep();
    EXPECT_EQ(terminal.str(), "\a\a");
    EXPECT_EQ(redirected.str(), "");
    EXPECT_EQ(onTerminal.Count(), 2);
    EXPECT_EQ(onFile.Count(), 1);
}

} // namespace
} // namespace tarnwick
