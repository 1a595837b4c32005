#pragma once
// The user's regional settings as the process environment's locale gives them (LC_ALL,
// LC_NUMERIC, LC_TIME, LANG).

#include "platform/RegionalSettings.h"

#include <string_view>

namespace tarnwick {

// Reads the environment's locale without making it the process's own, so that no other code's
// number formatting changes. A locale that is not installed gives the C locale's settings.
RegionalSettings ReadRegionalSettingsFromLocale();

// Turns the locale's raw values (the decimal point, nl_langinfo's D_FMT and T_FMT) into
// settings. Two-digit years become four-digit ones ("%m/%d/%y" gives "%m/%d/%Y"), and the
// composite forms %D, %T, %R and %r are spelled out; an empty value keeps the default.
RegionalSettings RegionalSettingsFromLocaleValues(std::string_view decimalPoint,
                                                  std::string_view dateFormat,
                                                  std::string_view timeFormat);

} // namespace tarnwick
