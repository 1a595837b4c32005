/*
 * Checks the text that numbers, dates and field values are turned into. Tables of named cases fix
 * the rules by hand, and seeded sweeps then compare NumberText with two judges: printf's %G form,
 * and ReferenceText, which builds the expected text from printf's exponent form. The hard cases
 * run against both NumberText and ReferenceText, so the reference is itself tied to written
 * results before the sweeps lean on it. The last part covers ValueText: which of date and time is
 * shown, how regional formats are followed, and integers up to the limits of int64_t.
 */
#include "export/ValueText.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

const RegionalSettings kEnglish{};
// The members are the decimal separator, the date format and the time format, in that order.
const RegionalSettings kGerman{",", "%d.%m.%Y", "%H:%M:%S"};
const RegionalSettings kTwelveHour{".", "%Y-%m-%d", "%I:%M:%S %p"};

// Works for any case type with a name member. The names become test names, so they must be unique
// within a table and free of spaces and punctuation.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct NumberCase {
    const char* name;
    double value;
    const char* separator;
    const char* expected;
};

// GoogleTest finds this overload by the type of its argument and shows the case name in failures
// instead of the raw bytes of the struct. The other case types have one for the same reason.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberTextDouble : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextDouble, ShowsFifteenSignificantDigits) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(NumberText(c.value, c.separator), c.expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Plain form runs from 0.00001 to 15 whole digits, and the choice is made after rounding:
// 999999999999999.9 rounds to 10^15 and turns into 1E+15, while 0.0000099999 stays below the limit
// as 9.9999E-06. The exponent has a sign and at least two digits, and the separator is used in the
// mantissa too.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextDouble,
    testing::Values(
        NumberCase{"Fraction", 1250.5, ".", "1250.5"},
        NumberCase{"CommaSeparator", 1250.5, ",", "1250,5"},
        NumberCase{"WholeNumberHasNoSeparator", 150.0, ",", "150"},
        NumberCase{"WholeNumberKeepsItsZeros", 100000.0, ".", "100000"},
        NumberCase{"Negative", -0.25, ".", "-0.25"},
        NumberCase{"BinaryNoiseRoundedAway", 0.1 + 0.2, ".", "0.3"},
        NumberCase{"OneThird", 1.0 / 3.0, ".", "0.333333333333333"},
        NumberCase{"TwoThirdsRoundsUp", 2.0 / 3.0, ",", "0,666666666666667"},
        NumberCase{"Zero", 0.0, ".", "0"}, NumberCase{"NegativeZero", -0.0, ".", "0"},
        NumberCase{"LargestPlain", 999999999999999.0, ".", "999999999999999"},
        NumberCase{"RoundingReachesExponentForm", 999999999999999.9, ".", "1E+15"},
        NumberCase{"OneE15", 1e15, ".", "1E+15"},
        NumberCase{"NegativeLarge", -1.5e15, ".", "-1.5E+15"},
        NumberCase{"LargeRoundedTo15Digits", 123456789012345678.0, ".", "1.23456789012346E+17"},
        NumberCase{"ExponentMantissaUsesSeparator", 1.5e21, ",", "1,5E+21"},
        NumberCase{"ThreeDigitExponent", 1e100, ".", "1E+100"},
        NumberCase{"SmallestPlain", 0.00001, ".", "0.00001"},
        NumberCase{"SmallPlainWithDigits", 0.000012345, ",", "0,000012345"},
        NumberCase{"RoundingReachesPlainForm", 0.0000099999999999999999, ".", "0.00001"},
        NumberCase{"JustBelowPlain", 0.0000099999, ".", "9.9999E-06"},
        NumberCase{"SmallExponent", 1e-7, ".", "1E-07"},
        NumberCase{"NegativeSmall", -2.5e-10, ".", "-2.5E-10"},
        NumberCase{"Subnormal", 5e-324, ".", "4.94065645841247E-324"},
        NumberCase{"NaNIsEmpty", kNaN, ".", ""}, NumberCase{"InfinityIsEmpty", kInf, ".", ""},
        NumberCase{"NegativeInfinityIsEmpty", -kInf, ".", ""}),
    CaseName<NumberCase>);

struct SingleCase {
    const char* name;
    float value;
    const char* expected;
};

void PrintTo(const SingleCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberTextSingle : public testing::TestWithParam<SingleCase> {};

// A float argument selects seven digits. Widened to double first, 0.1f would show as
// 0.100000001490116 instead of 0,1.
TEST_P(NumberTextSingle, ShowsSevenSignificantDigits) {
    const SingleCase& c = GetParam();
    EXPECT_EQ(NumberText(c.value, ","), c.expected);
}

// The plain range ends at seven whole digits here: 9999999 stays plain, while 16777216 has eight,
// is rounded to 1,677722 and takes the exponent E+07.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextSingle,
    testing::Values(
        SingleCase{"Half", 2.5f, "2,5"}, SingleCase{"OneTenth", 0.1f, "0,1"},
        SingleCase{"Pi", 3.14159265f, "3,141593"}, SingleCase{"OneThird", 1.0f / 3.0f, "0,3333333"},
        SingleCase{"NegativeZero", -0.0f, "0"}, SingleCase{"LargestPlain", 9999999.0f, "9999999"},
        SingleCase{"EightDigitsGoToExponent", 12345678.0f, "1,234568E+07"},
        SingleCase{"TwoPow24", 16777216.0f, "1,677722E+07"}, SingleCase{"Small", 1e-7f, "1E-07"},
        SingleCase{"NaNIsEmpty", std::numeric_limits<float>::quiet_NaN(), ""}),
    CaseName<SingleCase>);

// glibc's printf rounds the exact value, and "%.15G" writes our form except in the decade
// 1e-5 <= |v| < 1e-4, so it can judge random values of every magnitude. Bit patterns cover the
// whole range; scaled mantissas the plain range; 16-digit decimals ending in 5 the halfway
// cases; short bit patterns the subnormals.
std::vector<double> RandomDoubles() {
    // The seed is fixed, so a failure comes back on the next run.
    std::mt19937_64 rng(20240305);
    std::vector<double> values;
    for (int i = 0; i < 40000; ++i) {
        // A raw bit pattern can also be an infinity or a NaN, so whoever uses these values must
        // deal with both.
        values.push_back(std::bit_cast<double>(rng()));
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(rng);
        // The remainder is cast to int before 7 is taken off, because the unsigned result would
        // wrap around instead of going negative. The powers run from -7 to 16, a little past both
        // ends of the plain range.
        values.push_back(mantissa * std::pow(10.0, static_cast<int>(rng() % 24) - 7));
        char halfway[40];
        // One digit, fourteen padded digits and the final 5 make sixteen. With 3, 42 and -2 the
        // text is 3.000000000000425e-2, whose last digit lies halfway for a rounding to fifteen.
        std::snprintf(halfway, sizeof halfway, "%d.%014llu5e%d", static_cast<int>(rng() % 9 + 1),
                      static_cast<unsigned long long>(rng() % 100000000000000ull),
                      static_cast<int>(rng() % 40) - 20);
        values.push_back(std::strtod(halfway, nullptr));
        // Subnormals with few bits set, whose shortest forms are short.
        values.push_back(std::bit_cast<double>(rng() >> (rng() % 52 + 12)));
    }
    return values;
}

// printf writes at least two exponent digits and pads no further, so this text appears for
// exponent -5 alone. There %G already uses exponent form, while NumberText still writes
// 0.000012345 in full.
bool InPrintfExponentOnlyDecade(const char* text) {
    return std::strstr(text, "E-05") != nullptr;
}

TEST(NumberText, AgreesWithPrintfOverEveryMagnitude) {
    int compared = 0;
    for (const double value : RandomDoubles()) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15G", value);
        // Zero is left out because printf keeps the sign of a negative zero and NumberText drops
        // it. NaN and infinities have words in printf and empty text here.
        if (!std::isfinite(value) || value == 0 || InPrintfExponentOnlyDecade(expected)) {
            continue;
        }
        // The hexadecimal form shows the exact bits of the value, which a rounded decimal in the
        // failure message would hide.
        ASSERT_EQ(NumberText(value, "."), expected) << std::hexfloat << value;
        ++compared;
    }
    // 160000 values are made and few of them are skipped. The bound makes the test fail if the
    // filter ever starts to drop most of them.
    EXPECT_GT(compared, 100000);
}

TEST(NumberText, SingleAgreesWithPrintfOverEveryMagnitude) {
    std::mt19937 rng(20240305);
    int compared = 0;
    for (int i = 0; i < 100000; ++i) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        char expected[64];
        // Widening a float to double is exact, so printf rounds the float's own value and not an
        // approximation of it.
        std::snprintf(expected, sizeof expected, "%.7G", static_cast<double>(value));
        if (!std::isfinite(value) || value == 0 || InPrintfExponentOnlyDecade(expected)) {
            continue;
        }
        ASSERT_EQ(NumberText(value, "."), expected) << std::hexfloat << value;
        ++compared;
    }
    EXPECT_GT(compared, 90000);
}

// The slow reference: printf's exponent form rounds the exact value (ties to even) to the
// digits asked for; the rest is placing those digits as the writers show them.
std::string ReferenceText(double value, int significant, const char* separator) {
    if (!std::isfinite(value)) {
        return "";
    }
    // This also catches -0.0, which compares equal to zero, before printf could give it a minus
    // sign.
    if (value == 0) {
        return "0";
    }
    char printed[64];
    // The precision counts the digits after the point, hence one less than the significant digits.
    // 1250.5 at 15 digits prints as 1.25050000000000e+03.
    std::snprintf(printed, sizeof printed, "%.*e", significant - 1, value);
    std::string digits;
    const char* p = printed;
    const bool negative = *p == '-';
    // Steps over the sign, then gathers the digits up to the 'e' without the point. For 1250.5
    // that gives 125050000000000.
    for (p += negative ? 1 : 0; *p != 'e'; ++p) {
        if (*p != '.') {
            digits += *p;
        }
    }
    // atoi takes the sign as well, so "+03" gives 3 and "-07" gives -7. This is the exponent after
    // rounding, so a carry such as 999999999999999.9 to 10^15 is already in it.
    const int exponent = std::atoi(p + 1);
    // Trailing zeros go, but one digit always stays: 125050000000000 becomes 12505, and the digits
    // of 100000 become 1.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int count = static_cast<int>(digits.size());
    std::string text = negative ? "-" : "";
    if (exponent >= -5 && exponent < significant) {
        if (exponent < 0) {
            // The first digit stands at place -exponent after the separator. With exponent -5 and
            // digit 1, four zeros go in between and the text is 0.00001.
            text += "0" + std::string(separator) + std::string(-exponent - 1, '0') + digits;
        } else if (count <= exponent + 1) {
            // The digits end at or before the units place, so zeros fill the gap and no separator
            // is written. 100000 has digit 1 and exponent 5, which adds five zeros.
            text += digits + std::string(exponent + 1 - count, '0');
        } else {
            // Exponent 3 puts four digits before the separator, so 12505 is split into 1250 and 5.
            text += digits.substr(0, exponent + 1) + separator + digits.substr(exponent + 1);
        }
        return text;
    }
    text += digits.substr(0, 1);
    // A single digit gets no separator, so 10^15 reads 1E+15.
    if (count > 1) {
        text += separator + digits.substr(1);
    }
    char power[16];
    // The sign is written on its own and the number without it, padded to two digits: -7 gives
    // E-07 and 100 gives E+100.
    std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + power;
}

struct HardCase {
    const char* name;
    double value;
    const char* expected;
};

void PrintTo(const HardCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberTextHardCases : public testing::TestWithParam<HardCase> {};

TEST_P(NumberTextHardCases, MatchTheReference) {
    const HardCase& c = GetParam();
    // Checking the reference against the written text first shows, on a failure, whether the
    // reference or NumberText is at fault.
    EXPECT_EQ(ReferenceText(c.value, 15, "."), c.expected);
    EXPECT_EQ(NumberText(c.value, "."), c.expected);
}

constexpr double kMax = std::numeric_limits<double>::max();
// For floating types min() is the smallest normal positive value, not the most negative one. Below
// it come the subnormals, down to denorm_min().
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// Integers and halves of 16 digits are exact, so their 16th digit is a true tie.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextHardCases,
    testing::Values(
        HardCase{"TieToEvenDown", 1000000000000005.0, "1E+15"},
        HardCase{"TieToEvenUp", 1000000000000015.0, "1.00000000000002E+15"},
        HardCase{"HalfTieDown", 100000000000000.5, "100000000000000"},
        HardCase{"HalfTieUp", 100000000000001.5, "100000000000002"},
        HardCase{"HalfTieNegative", -123456789012345.5, "-123456789012346"},
        HardCase{"JustAboveTie", std::nextafter(100000000000000.5, kInf), "100000000000001"},
        HardCase{"JustBelowTie", std::nextafter(100000000000001.5, 0.0), "100000000000001"},
        HardCase{"TieAtPlainLimitRoundsUp", 999999999999999.5, "1E+15"},
        HardCase{"BelowPlainLimitTie", std::nextafter(999999999999999.5, 0.0), "999999999999999"},
        HardCase{"JustBelowOneE15", std::nextafter(1e15, 0.0), "1E+15"},
        HardCase{"OneE15", 1e15, "1E+15"},
        HardCase{"JustAboveOneE15", std::nextafter(1e15, kInf), "1E+15"},
        HardCase{"NinesBelowOneE15", 9.99999999999999950e14, "1E+15"},
        HardCase{"OneEMinus5", 1e-5, "0.00001"},
        HardCase{"JustBelowOneEMinus5", std::nextafter(1e-5, 0.0), "0.00001"},
        HardCase{"NinesBelowOneEMinus5", 9.99999999999999950e-6, "0.00001"},
        HardCase{"FifteenNinesBelowOneEMinus5", 9.99999999999999e-6, "9.99999999999999E-06"},
        HardCase{"TieNearOneEMinus5Decade", 1.00000000000000050e-5, "0.00001"},
        HardCase{"NegativeZero", -0.0, "0"}, HardCase{"Largest", kMax, "1.79769313486232E+308"},
        HardCase{"NegativeLargest", -kMax, "-1.79769313486232E+308"},
        HardCase{"SmallestNormal", kMinNormal, "2.2250738585072E-308"},
        HardCase{"LargestSubnormal", std::nextafter(kMinNormal, 0.0), "2.2250738585072E-308"},
        HardCase{"SmallestSubnormal", kMinSubnormal, "4.94065645841247E-324"},
        HardCase{"TwoSmallestSubnormals", 2 * kMinSubnormal, "9.88131291682493E-324"},
        HardCase{"ShortSubnormal", 1e-320, "9.99988867182683E-321"},
        HardCase{"SixteenDigitsShortest", 0.1 + 0.7, "0.8"},
        HardCase{"SeventeenDigitsShortest", 5.0000000000000009, "5"},
        HardCase{"PowerOfTwo", 9007199254740992.0, "9.00719925474099E+15"},
        HardCase{"NinesCarryIntoExponent", 9.999999999999995e100, "1E+101"}),
    CaseName<HardCase>);

struct SingleHardCase {
    const char* name;
    float value;
    const char* expected;
};

void PrintTo(const SingleHardCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberTextSingleHardCases : public testing::TestWithParam<SingleHardCase> {};

TEST_P(NumberTextSingleHardCases, MatchTheReference) {
    const SingleHardCase& c = GetParam();
    EXPECT_EQ(ReferenceText(static_cast<double>(c.value), 7, "."), c.expected);
    EXPECT_EQ(NumberText(c.value, "."), c.expected);
}

// Both ties are exact floats and end on the even neighbour: 1234567.5 goes up to 1234568 and
// 1234568.5 goes down to it. 1e-5f itself lies slightly below 0.00001 but rounds up to it at seven
// digits, while the next float down does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextSingleHardCases,
    testing::Values(
        SingleHardCase{"TieToEvenUp", 1234567.5f, "1234568"},
        SingleHardCase{"TieToEvenDown", 1234568.5f, "1234568"},
        SingleHardCase{"LargestPlain", 9999999.0f, "9999999"},
        SingleHardCase{"OneE7", 1e7f, "1E+07"}, SingleHardCase{"OneEMinus5", 1e-5f, "0.00001"},
        SingleHardCase{"JustBelowOneEMinus5", std::nextafter(1e-5f, 0.0f), "9.999999E-06"},
        SingleHardCase{"Largest", std::numeric_limits<float>::max(), "3.402823E+38"},
        SingleHardCase{"SmallestNormal", std::numeric_limits<float>::min(), "1.175494E-38"},
        SingleHardCase{"SmallestSubnormal", std::numeric_limits<float>::denorm_min(),
                       "1.401298E-45"},
        SingleHardCase{"NegativeZero", -0.0f, "0"}),
    CaseName<SingleHardCase>);

// Every magnitude from the subnormals to the largest double, with the digits that make rounding
// hard: bit patterns, mantissas scaled by powers of ten (half of them near the plain range),
// 16-digit decimals ending in 5 (ties in their written form), exact ties of 16-digit integers and
// their halves, values next to powers of ten, where the rounding can carry into the exponent, and
// short decimals.
TEST(NumberText, AgreesWithTheReferenceOverASeededSweep) {
    std::mt19937_64 rng(20261225);
    // The last one has several characters, so the separator is tested as a string and not just as
    // a single character.
    const char* separators[] = {".", ",", " dec "};
    int compared = 0;
    // A failed ASSERT leaves only this lambda, not the test. The sweep goes on, but the value is
    // not counted, so the total at the end fails as well.
    const auto check = [&](double value) {
        const char* separator = separators[compared % 3];
        ASSERT_EQ(NumberText(value, separator), ReferenceText(value, 15, separator))
            << std::hexfloat << value;
        // Text is already in the string, so this also shows that appending keeps it. Measures use
        // a point whatever separator the value had above.
        std::string appended = "x";
        AppendMeasureText(appended, value);
        ASSERT_EQ(appended, "x" + ReferenceText(value, 15, ".")) << std::hexfloat << value;
        ++compared;
    };
    for (int i = 0; i < 50000; ++i) {
        check(std::bit_cast<double>(rng()));
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(rng);
        // The powers run from -323 to 306. With a mantissa below 10 the product stays under
        // 10^307, so it does not overflow to infinity, while the low end reaches into the
        // subnormals.
        check(mantissa * std::pow(10.0, static_cast<int>(rng() % 630) - 323));
        // The powers -12 to 17 put these values around the switch between plain and exponent form.
        check(mantissa * std::pow(10.0, static_cast<int>(rng() % 30) - 12));
        char halfway[40];
        // Even rounds take exponents from -323 to 292, odd rounds from -12 to 17.
        std::snprintf(halfway, sizeof halfway, "%d.%014llu5e%d", static_cast<int>(rng() % 9 + 1),
                      static_cast<unsigned long long>(rng() % 100000000000000ull),
                      i % 2 == 0 ? static_cast<int>(rng() % 616) - 323
                                 : static_cast<int>(rng() % 30) - 12);
        check(std::strtod(halfway, nullptr));
        // The integers run from 10^15 to 10^16 - 1. Above 2^53 a double cannot hold odd integers,
        // so the cast rounds those to an even neighbour.
        const auto sixteenDigits =
            static_cast<double>(rng() % 9000000000000000ull + 1000000000000000ull);
        check(sixteenDigits);
        // Dividing by a power of two is exact here and only moves the binary exponent.
        // 1000000000000005 / 2 is 500000000000002.5, a true tie at the sixteenth digit.
        check(sixteenDigits / 2);
        check(sixteenDigits / 8);
        check(sixteenDigits / 1024);
        const double power = std::pow(10.0, static_cast<int>(rng() % 600) - 300);
        // The double just below 10^15 is 999999999999999.875. At fifteen digits the carry runs
        // through all the nines and changes the exponent.
        check(std::nextafter(power, 0.0));
        check(std::nextafter(power, kInf));
        // The shift is 12 to 63 places, which clears the sign and exponent bits. What is left is a
        // positive subnormal or zero.
        check(std::bit_cast<double>(rng() >> (rng() % 52 + 12)));
        // Short decimals and whole numbers, whose rounded digits end in many zeros.
        check(static_cast<double>(static_cast<int64_t>(rng() % 2000000) - 1000000) /
              std::pow(10.0, static_cast<int>(rng() % 8)));
    }
    // Twelve checks in each of 50000 rounds, counted only when they pass.
    EXPECT_EQ(compared, 600000);
}

TEST(NumberText, SingleAgreesWithTheReferenceOverASeededSweep) {
    std::mt19937 rng(20261225);
    for (int i = 0; i < 100000; ++i) {
        // Nothing is filtered out here, because ReferenceText has an answer for NaN, infinities
        // and zero too.
        const float value = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        ASSERT_EQ(NumberText(value, ","), ReferenceText(static_cast<double>(value), 7, ","))
            << std::hexfloat << value;
        // Random bits seldom fall near the plain range, so these values are scaled by powers from
        // -10 to 9 to cover both of its ends.
        const float scaled = std::uniform_real_distribution<float>(1.0f, 10.0f)(rng) *
                             std::pow(10.0f, static_cast<float>(rng() % 20) - 10);
        ASSERT_EQ(NumberText(scaled, "."), ReferenceText(static_cast<double>(scaled), 7, "."))
            << std::hexfloat << scaled;
    }
}

TEST(MeasureText, UsesPointWhateverTheSettings) {
    EXPECT_EQ(MeasureText(1250.5), "1250.5");
    EXPECT_EQ(MeasureText(-37.8136), "-37.8136");
    EXPECT_EQ(MeasureText(4.2e-9), "4.2E-09");
    EXPECT_EQ(MeasureText(kNaN), "");
}

TEST(NumberText, AppendVariantsKeepWhatIsThere) {
    std::string out = "x=";
    AppendNumberText(out, 0.5, ",");
    out += ";y=";
    AppendNumberText(out, 2.5f, ",");
    out += ";z=";
    // NaN appends nothing, so "z=" is followed directly by the next piece.
    AppendMeasureText(out, kNaN);
    out += ";v=";
    AppendValueText(out, FieldValue{int16_t{-7}}, kGerman);
    EXPECT_EQ(out, "x=0,5;y=2,5;z=;v=-7");
}

struct ValueCase {
    const char* name;
    FieldValue value;
    // Points to one of the constants at the top, which outlive the tests. It must not be null,
    // because the test dereferences it.
    const RegionalSettings* settings;
    const char* expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueTextCases : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextCases, ConvertsAsTheDefaultConversionDoes) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(ValueText(c.value, *c.settings), c.expected);
}

// Midnight hides the time and the day 1899-12-30 hides the date. When both hold, as for Date{},
// the time is shown, so the text is 00:00:00 and not empty. One second past midnight, or one day
// before the zero date, is enough to bring the hidden part's rule to its other side.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTextCases,
    testing::Values(
        ValueCase{"NullIsEmpty", Null{}, &kEnglish, ""},
        ValueCase{"StringUnchanged", std::string("Главная ул. 5, \"A\"\t1,5"), &kGerman,
                  "Главная ул. 5, \"A\"\t1,5"},
        ValueCase{"EmptyString", std::string(), &kEnglish, ""},
        ValueCase{"Int16Min", int16_t{-32768}, &kGerman, "-32768"},
        ValueCase{"Int32Max", int32_t{2147483647}, &kGerman, "2147483647"},
        ValueCase{"Int64Min", std::numeric_limits<int64_t>::min(), &kEnglish,
                  "-9223372036854775808"},
        ValueCase{"SingleWithRegionalSeparator", 2.5f, &kGerman, "2,5"},
        ValueCase{"SingleNotWidenedToDoubleDigits", 0.1f, &kEnglish, "0.1"},
        ValueCase{"DoubleWithRegionalSeparator", 1250.5, &kGerman, "1250,5"},
        ValueCase{"DateAndTime", Date{2024, 3, 5, 14, 7, 9}, &kEnglish, "03/05/2024 14:07:09"},
        ValueCase{"MidnightShowsDateOnly", Date{2024, 3, 5, 0, 0, 0}, &kGerman, "05.03.2024"},
        ValueCase{"OneSecondPastMidnight", Date{2024, 3, 5, 0, 0, 1}, &kGerman,
                  "05.03.2024 00:00:01"},
        ValueCase{"ZeroDateShowsTimeOnly", Date{1899, 12, 30, 14, 7, 9}, &kGerman, "14:07:09"},
        ValueCase{"ZeroDateAtMidnightShowsMidnight", Date{}, &kEnglish, "00:00:00"},
        ValueCase{"DayBeforeZeroDateIsADate", Date{1899, 12, 29, 0, 0, 0}, &kEnglish, "12/29/1899"},
        ValueCase{"TwelveHourAfterMidnight", Date{2001, 1, 2, 0, 30, 0}, &kTwelveHour,
                  "2001-01-02 12:30:00 AM"},
        ValueCase{"TwelveHourNoon", Date{2001, 1, 2, 12, 0, 1}, &kTwelveHour,
                  "2001-01-02 12:00:01 PM"},
        ValueCase{"TwelveHourEvening", Date{1899, 12, 30, 23, 59, 59}, &kTwelveHour, "11:59:59 PM"},
        ValueCase{"EarlyYearPaddedToFourDigits", Date{100, 1, 1, 0, 0, 0}, &kEnglish,
                  "01/01/0100"}),
    CaseName<ValueCase>);

struct FormatCase {
    const char* name;
    const char* dateFormat;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class DateFormats : public testing::TestWithParam<FormatCase> {};

// The time is fixed at 08:04, so every expected text ends in a space and 08.04. That shows the
// date format does not disturb the time behind it.
TEST_P(DateFormats, FollowTheRegionalForm) {
    const FormatCase& c = GetParam();
    const RegionalSettings settings{".", c.dateFormat, "%H.%M"};
    EXPECT_EQ(ValueText(Date{2005, 11, 7, 8, 4, 0}, settings), c.expected);
}

// Only known directives are replaced: %y gives 05, %% gives one percent sign, and %Q or a percent
// sign at the very end stays as written.
INSTANTIATE_TEST_SUITE_P(Cases, DateFormats,
                         testing::Values(FormatCase{"TwoDigitYear", "%d/%m/%y", "07/11/05 08.04"},
                                         FormatCase{"Iso", "%Y-%m-%d", "2005-11-07 08.04"},
                                         FormatCase{"LiteralTextAndPercent", "Day %d of %m, 100%%",
                                                    "Day 07 of 11, 100% 08.04"},
                                         FormatCase{"UnknownDirectiveKept", "%d %Q", "07 %Q 08.04"},
                                         FormatCase{"TrailingPercentKept", "%Y%", "2005% 08.04"},
                                         FormatCase{"NonAsciiLiteral", "%d. %m. %Y г.",
                                                    "07. 11. 2005 г. 08.04"}),
                         CaseName<FormatCase>);

// Regional formats are the user's own: any length, any directive repeated.
TEST(DateFormats, LongFormatsKeepEveryPiece) {
    std::string format;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        format += "%Y-%m-%d ";
        expected += "2005-11-07 ";
    }
    // The text grows past its format: each 9-character piece becomes 11, so 40 pieces give 440
    // characters, and the bracketed part adds 152 more.
    const RegionalSettings settings{".", format + "[" + std::string(150, 'x') + "]", "%H"};
    EXPECT_EQ(ValueText(Date{2005, 11, 7, 8, 4, 0}, settings),
              expected + "[" + std::string(150, 'x') + "] 08");
    // Negative fields are written with their sign and without padding, as stored.
    const RegionalSettings iso{".", "%Y/%m/%d", "%H:%M"};
    EXPECT_EQ(ValueText(Date{-45, -1, 3, 1, 2, 0}, iso), "-45/-1/03 01:02");
    // A year longer than four digits is written whole, and midnight again leaves out the time.
    EXPECT_EQ(ValueText(Date{123456, 12, 31, 0, 0, 0}, iso), "123456/12/31");
}

TEST(ValueText, IntegersOfEveryLength) {
    // From one digit to the 19 of int64_t's limits: 10^k, 10^k - 1 and their negatives.
    int64_t power = 1;
    for (int digits = 1; digits <= 19; ++digits) {
        // For power 1000 these are 1000, 999, -1000 and -999, the places where the number of
        // digits changes. In the first round power - 1 and 1 - power are both zero.
        for (const int64_t value : {power, power - 1, -power, 1 - power}) {
            EXPECT_EQ(ValueText(value, kEnglish), std::to_string(value));
        }
        // The last round uses 10^18, which has 19 digits. One more multiplication would give
        // 10^19, past the int64_t limit of about 9.22 * 10^18, and signed overflow is undefined.
        if (digits < 19) {
            power *= 10;
        }
    }
    // The powers of ten stop short of the largest value, so it is checked on its own; the smallest
    // is in the table of value cases.
    EXPECT_EQ(ValueText(std::numeric_limits<int64_t>::max(), kEnglish), "9223372036854775807");
    EXPECT_EQ(ValueText(int32_t{0}, kEnglish), "0");
}

} // namespace
} // namespace tarnwick
