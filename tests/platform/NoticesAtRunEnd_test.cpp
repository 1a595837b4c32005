#include "platform/NoticesAtRunEnd.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// What a failed run noticed is not told after the next run, which noticed nothing or less.
TEST(NoticesAtRunEnd, TellsAWrittenRunsNoticesOnceAndForgetsAFailedRuns) {
    std::vector<std::string> shown;
    NoticesAtRunEnd notices([&](const std::string& warning) { shown.push_back(warning); });
    notices.VerticesOutsideAreaOfUse("countries", "RUS", 40, "ETRS89-extended / LAEA Europe");
    notices.RunEnded(false);
    notices.RunEnded(true);
    EXPECT_TRUE(shown.empty());

    notices.VerticesOutsideAreaOfUse("countries", "FJI", 7, "ETRS89-extended / LAEA Europe");
    notices.VerticesOutsideAreaOfUse("countries", "RUS", 1, "ETRS89-extended / LAEA Europe");
    notices.RunEnded(true);
    notices.RunEnded(true);
    EXPECT_EQ(shown, std::vector<std::string>{
                         "8 vertices of 2 features lie outside the area of use of "
                         "'ETRS89-extended / LAEA Europe' and were projected all the same, less "
                         "accurately; the first: feature with ID 'FJI' of layer 'countries'"});
}

} // namespace
} // namespace tarnwick
