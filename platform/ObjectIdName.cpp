/*
 * Finds a name that clashes with no taken one by trying candidates in turn.
 */
#include "platform/ObjectIdName.h"

#include <algorithm>

namespace tarnwick {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Folds ASCII letters only; other bytes, such as those of accented UTF-8 letters, must match
    // exactly.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](unsigned char x, unsigned char y) { return lower(x) == lower(y); });
}

} // namespace

std::string ObjectIdName(const std::string& keyColumn, const std::vector<std::string>& taken) {
    auto free = [&](const std::string& name) {
        return std::none_of(taken.begin(), taken.end(),
                            [&](const std::string& t) { return SameIgnoringCase(t, name); });
    };
    if (!keyColumn.empty() && free(keyColumn)) {
        return keyColumn;
    }
    std::string name = "FID";
    // With "fid" and "FID_1" taken, FID and FID_1 both fail and FID_2 is returned.
    for (int suffix = 1; !free(name); ++suffix) {
        name = "FID_" + std::to_string(suffix);
    }
    return name;
}

} // namespace tarnwick
