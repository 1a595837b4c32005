#include "platform/QuotedName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(QuotedName, EscapesWhatWouldBreakOrRewriteTheLine) {
    const struct {
        std::string name;
        std::string quoted;
    } cases[] = {
        {"roads", "'roads'"},
        {"", "''"},
        {"two\nlines", "'two\\nlines'"},
        {"tab\tcr\r", "'tab\\tcr\\r'"},
        {std::string("nul\0bell\a", 9), "'nul\\x00bell\\x07'"},
        {"esc\x1b[2Jdel\x7f", "'esc\\x1B[2Jdel\\x7F'"},
        {"csi\xc2\x9b"
         "2J",
         "'csi\\u009B2J'"},
        {"Ünïcödé ключ \xc2\xa0", "'Ünïcödé ключ \xc2\xa0'"}, // letters and a no-break space stay
        {"broken \xc2", "'broken \xc2'"},
        {"quote's", "'quote's'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedName(c.name), c.quoted) << c.quoted;
    }
}

} // namespace
} // namespace tarnwick
