/*
 * Checks dates against their spreadsheet serials in both directions, then dates that must give no
 * serial at all.
 */
#include "platform/sheet/DateSerial.h"

#include <gtest/gtest.h>

namespace tarnwick::sheet {
namespace {

struct SerialCase {
    const char* name;
    Date date;
    double serial;
};

void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << c.name;
}

class DateSerial : public ::testing::TestWithParam<SerialCase> {};

TEST_P(DateSerial, MatchesThe1900DateSystem) {
    const auto serial = DateToSerial(GetParam().date);
    // Stops the case here, since the lines below dereference the optional.
    ASSERT_TRUE(serial.has_value());
    EXPECT_DOUBLE_EQ(*serial, GetParam().serial);
    EXPECT_EQ(SerialToDate(*serial), GetParam().date);
}

// Serial 60 stands for 29 February 1900, a day that never was, so 28 February is 59 and 1 March is
// 61. The time is a fraction of the day: 18:00 adds 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateSerial,
    ::testing::Values(SerialCase{"FirstDay", {1900, 1, 1}, 1},
                      SerialCase{"LastDayBeforeTheFalseLeapDay", {1900, 2, 28}, 59},
                      SerialCase{"AfterTheFalseLeapDay", {1900, 3, 1}, 61},
                      SerialCase{"Y2K", {2000, 1, 1}, 36526},
                      SerialCase{"LeapDayWithTime", {2024, 2, 29, 18, 0, 0}, 45351.75},
                      SerialCase{"LastDay", {9999, 12, 31}, 2958465}));

TEST(DateSerialLimits, LeavesOutWhatASerialCannotHold) {
    EXPECT_FALSE(DateToSerial(Date{1899, 12, 31}));
    EXPECT_FALSE(DateToSerial(Date{10000, 1, 1}));
    // The first two dates lie outside the years 1900 to 9999; from here on the date or the time
    // itself does not exist.
    EXPECT_FALSE(DateToSerial(Date{2023, 2, 29}));
    EXPECT_FALSE(DateToSerial(Date{2023, 13, 1}));
    EXPECT_FALSE(DateToSerial(Date{2023, 1, 1, 24, 0, 0}));
}

} // namespace
} // namespace tarnwick::sheet
