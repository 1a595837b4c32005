/*
 * Checks the conversion of locale values into RegionalSettings at two levels. The first suite
 * passes raw strings straight to RegionalSettingsFromLocaleValues, so it needs no installed
 * locale. The second sets LC_ALL through ScopedLcAll and lets ReadRegionalSettingsFromLocale find
 * the values itself. Because LC_ALL belongs to the whole process, each of those tests holds a
 * ScopedLcAll until it ends. The last test checks that reading the settings does not change the
 * locale the process runs under.
 */
#include "platform/posix/RegionalSettingsFromLocale.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace tarnwick {
namespace {

// The three values after the name are the raw input; the last three are the settings expected from
// them.
struct LocaleValuesCase {
    const char* name;
    const char* decimalPoint;
    const char* dateFormat;
    const char* timeFormat;
    const char* decimalSeparator;
    const char* shortDateFormat;
    const char* longTimeFormat;
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const LocaleValuesCase& c, std::ostream* out) {
    *out << c.name;
}

class RegionalSettingsFromLocaleValuesTest : public ::testing::TestWithParam<LocaleValuesCase> {};

// Two-digit years widen, so "%m/%d/%y" gives "%m/%d/%Y", and composites are spelled out, so "%T"
// gives "%H:%M:%S". In "%%y %d" the y follows a literal percent sign and stays, as does the lone
// percent at the end of "%H%". Empty input gives the same settings as the C locale.
TEST_P(RegionalSettingsFromLocaleValuesTest, GivesFourDigitYearsAndPlainForms) {
    const LocaleValuesCase& c = GetParam();
    const RegionalSettings settings =
        RegionalSettingsFromLocaleValues(c.decimalPoint, c.dateFormat, c.timeFormat);
    EXPECT_EQ(settings.decimalSeparator, c.decimalSeparator);
    EXPECT_EQ(settings.shortDateFormat, c.shortDateFormat);
    EXPECT_EQ(settings.longTimeFormat, c.longTimeFormat);
}

// The raw values are those glibc's locales hold.
INSTANTIATE_TEST_SUITE_P(
    Locales, RegionalSettingsFromLocaleValuesTest,
    ::testing::Values(
        LocaleValuesCase{"C", ".", "%m/%d/%y", "%H:%M:%S", ".", "%m/%d/%Y", "%H:%M:%S"},
        LocaleValuesCase{"German", ",", "%d.%m.%Y", "%T", ",", "%d.%m.%Y", "%H:%M:%S"},
        LocaleValuesCase{"AmericanEnglish", ".", "%m/%d/%Y", "%r", ".", "%m/%d/%Y", "%I:%M:%S %p"},
        LocaleValuesCase{"BritishEnglish", ".", "%d/%m/%y", "%T", ".", "%d/%m/%Y", "%H:%M:%S"},
        LocaleValuesCase{"CompositeDate", ".", "%D", "%R", ".", "%m/%d/%Y", "%H:%M"},
        LocaleValuesCase{"Japanese", ".", "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%H:%M:%S",
                         ".", "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%H:%M:%S"},
        LocaleValuesCase{"LiteralPercent", ".", "%%y %d", "%H%", ".", "%%y %d", "%H%"},
        LocaleValuesCase{"NothingGiven", "", "", "", ".", "%m/%d/%Y", "%H:%M:%S"}),
    [](const auto& test) { return std::string(test.param.name); });

// Sets LC_ALL for one test and puts back what was there.
class ScopedLcAll {
public:
    explicit ScopedLcAll(const char* value) {
        if (const char* old = std::getenv("LC_ALL")) {
            // Copied before setenv, which may invalidate the pointer that getenv returned.
            previous_ = old;
        }
        ::setenv("LC_ALL", value, 1);
    }
    ~ScopedLcAll() {
        if (previous_) {
            ::setenv("LC_ALL", previous_->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
    }

private:
    // Empty when LC_ALL was not set at all, which differs from set to an empty string: the
    // destructor then unsets it.
    std::optional<std::string> previous_;
};

class ReadRegionalSettingsFromLocaleTest : public ::testing::TestWithParam<const char*> {};

// Only the C locales are installed here; a locale that is missing must not fail the host.
TEST_P(ReadRegionalSettingsFromLocaleTest, GivesTheCSettingsForCAndMissingLocales) {
    ScopedLcAll locale(GetParam());
    const RegionalSettings settings = ReadRegionalSettingsFromLocale();
    EXPECT_EQ(settings.decimalSeparator, ".");
    EXPECT_EQ(settings.shortDateFormat, "%m/%d/%Y");
    EXPECT_EQ(settings.longTimeFormat, "%H:%M:%S");
}

INSTANTIATE_TEST_SUITE_P(Locales, ReadRegionalSettingsFromLocaleTest,
                         ::testing::Values("C", "C.UTF-8", "POSIX", "de_DE.UTF-8"),
                         [](const auto& test) {
                             // Test names may hold only letters, digits and underscores, so
                             // "de_DE.UTF-8" becomes "de_DE_UTF_8".
                             std::string name = test.param;
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(ReadRegionalSettingsFromLocale, LeavesTheProcessLocaleAlone) {
    ScopedLcAll locale("C.UTF-8");
    // A null locale only asks for the current name. It is copied because a later setlocale call
    // may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ReadRegionalSettingsFromLocale();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

} // namespace
} // namespace tarnwick
