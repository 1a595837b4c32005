#pragma once
// The user's regional settings, as the default text conversion of values uses them.

#include <string>

namespace tarnwick {

struct RegionalSettings {
    // The decimal separator of numbers.
    std::string decimalSeparator = ".";
    // strftime forms of the short date and the long time.
    std::string shortDateFormat = "%m/%d/%Y";
    std::string longTimeFormat = "%H:%M:%S";
};

} // namespace tarnwick
