/*
 * Checks that configuration options reach GDAL unchanged while the values of secret ones are
 * masked in any text shown later. Masking relies on the options having been set first, as it looks
 * for their configured values in the text.
 */
#include "platform/gdal/GdalConfigOptions.h"

#include <cpl_conv.h>
#include <gtest/gtest.h>

namespace tarnwick::gdal {
namespace {

TEST(GdalConfigOptions, SetsEachOptionAndMasksTheSecretOnesWhereverTheyAppear) {
    SetConfigOptions({{"TARNWICK_TEST_PLAIN", "visible-value"},
                      {"AWS_SECRET_ACCESS_KEY", "Kq9Secret"},
                      {"GDAL_HTTP_USERPWD", "ann:Pw0rdSecret"},
                      {"GDAL_HTTP_HEADERS", "Authorization: Bearer TokSecret"}});
    EXPECT_STREQ(CPLGetConfigOption("TARNWICK_TEST_PLAIN", nullptr), "visible-value");
    EXPECT_STREQ(CPLGetConfigOption("AWS_SECRET_ACCESS_KEY", nullptr), "Kq9Secret");
    // The plain option's value is in the text too and must survive: being configured does not make
    // a value secret.
    EXPECT_EQ(MaskConfiguredSecrets("signature of Kq9Secret, user ann:Pw0rdSecret, header "
                                    "'Authorization: Bearer TokSecret', visible-value"),
              "signature of ***, user ***, header '***', visible-value");
    EXPECT_EQ(ShownConfigOption({"AWS_SECRET_ACCESS_KEY", "Kq9Secret"}),
              "AWS_SECRET_ACCESS_KEY=***");
    EXPECT_EQ(ShownConfigOption({"GDAL_HTTP_TIMEOUT", "5"}), "GDAL_HTTP_TIMEOUT=5");
    for (const char* key : {"TARNWICK_TEST_PLAIN", "AWS_SECRET_ACCESS_KEY", "GDAL_HTTP_USERPWD",
                            "GDAL_HTTP_HEADERS"}) {
        // These options are global to the process, so they are unset here lest later tests run
        // with them.
        CPLSetConfigOption(key, nullptr);
    }
}

} // namespace
} // namespace tarnwick::gdal
