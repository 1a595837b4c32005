// Runs the tests inside a QApplication on Qt's offscreen platform at 96 DPI.

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_FONT_DPI", "96", 1);
    // Without a session's runtime folder Qt makes /tmp/runtime-$USER and leaves it: the tests
    // get one of their own, removed at the end.
    std::string runtime;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        runtime = (std::filesystem::temp_directory_path() / "qt-tests-runtime-XXXXXX").string();
        if (::mkdtemp(runtime.data()) != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        } else {
            runtime.clear();
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    int status = 0;
    {
        QApplication application(argc, argv);
        status = RUN_ALL_TESTS();
    }
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return status;
}
