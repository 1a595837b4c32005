// One QGIS application for the whole test program, started before the first test and stopped
// after the last: offscreen, with data providers from /usr and a home folder of its own, so that
// no profile or setting of the user's is read or written.

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <qgsapplication.h>
#include <stdexcept>
#include <string>

namespace {

class QgisEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnwick-qgis-home-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a home folder for QGIS");
        }
        home_ = pattern;
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = std::make_unique<QgsApplication>(argc_, argv_, true);
        QgsApplication::setPrefixPath("/usr", true);
        QgsApplication::initQgis();
    }
    void TearDown() override {
        QgsApplication::exitQgis();
        app_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

private:
    int argc_ = 1;
    char name_[16] = "tarnwick-tests";
    char* argv_[2] = {name_, nullptr};
    std::string home_;
    std::unique_ptr<QgsApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QgisEnvironment);

} // namespace
