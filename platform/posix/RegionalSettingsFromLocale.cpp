/*
 * Reads the decimal point and the date and time formats of the environment's locale and makes
 * regional settings of them. ReadRegionalSettingsFromLocale gets three raw strings through
 * LangInfo and passes them to RegionalSettingsFromLocaleValues, which consults no locale itself
 * and so works on any values given. Both formats pass through NormalizedFormat on the way.
 */
#include "platform/posix/RegionalSettingsFromLocale.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace tarnwick {

namespace {

// Spells out composite conversions and widens the year; "%%" stays a literal percent sign.
std::string NormalizedFormat(std::string_view format) {
    std::string result;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no conversion after it and is copied as it is.
        if (format[i] != '%' || i + 1 == format.size()) {
            result += format[i];
            continue;
        }
        // Stepping over the conversion here keeps "%%y" unchanged: the second percent sign is used
        // up with the first, and the y is then plain text.
        const char conversion = format[++i];
        switch (conversion) {
        case 'y':
            result += "%Y";
            break;
        case 'D':
            // Expansions are not scanned again, so the four-digit year has to be written out here.
            result += "%m/%d/%Y";
            break;
        case 'T':
            result += "%H:%M:%S";
            break;
        case 'R':
            result += "%H:%M";
            break;
        case 'r':
            result += "%I:%M:%S %p";
            break;
        default:
            // Other conversions are kept. "%-d" comes through whole as well: the dash is taken as
            // the conversion and the d follows as plain text.
            result += '%';
            result += conversion;
        }
    }
    return result;
}

// nl_langinfo_l of one category of the environment's locale, or of the C locale when the
// environment names one that is not installed.
std::string LangInfo(int categoryMask, nl_item item) {
    // Each call builds a locale object for its one category, so a time locale that is not
    // installed does not cost the user the numeric one.
    locale_t locale = ::newlocale(categoryMask, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        locale = ::newlocale(categoryMask, "C", static_cast<locale_t>(0));
    }
    if (locale == static_cast<locale_t>(0)) {
        return "";
    }
    // Copied before the locale is freed, because the returned pointer may not outlive it.
    std::string value = ::nl_langinfo_l(item, locale);
    ::freelocale(locale);
    return value;
}

} // namespace

RegionalSettings ReadRegionalSettingsFromLocale() {
    // RADIXCHAR is what localeconv()->decimal_point gives after setlocale(LC_ALL, "").
    return RegionalSettingsFromLocaleValues(LangInfo(LC_NUMERIC_MASK, RADIXCHAR),
                                            LangInfo(LC_TIME_MASK, D_FMT),
                                            LangInfo(LC_TIME_MASK, T_FMT));
}

RegionalSettings RegionalSettingsFromLocaleValues(std::string_view decimalPoint,
                                                  std::string_view dateFormat,
                                                  std::string_view timeFormat) {
    // For example, ",", "%d.%m.%y" and an empty time format give ",", "%d.%m.%Y" and the default
    // time format.
    RegionalSettings settings;
    if (!decimalPoint.empty()) {
        settings.decimalSeparator = std::string(decimalPoint);
    }
    if (!dateFormat.empty()) {
        settings.shortDateFormat = NormalizedFormat(dateFormat);
    }
    if (!timeFormat.empty()) {
        settings.longTimeFormat = NormalizedFormat(timeFormat);
    }
    return settings;
}

} // namespace tarnwick
