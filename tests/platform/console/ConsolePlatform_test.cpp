#include "platform/console/ConsolePlatform.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tarnwick {
namespace {

TEST(MakeConsolePlatform, ServicesAreTheConcreteObjects) {
    std::ostringstream out;
    ConsoleOptions options;
    options.out = &out;
    options.yesNoAnswer = msgbox::kYes;
    options.saveAsPath = "/data/out";
    ConsolePlatform platform = MakeConsolePlatform(options);
    const PlatformServices& services = platform.services;

    EXPECT_EQ(services.windowSystem, platform.windowSystem);
    EXPECT_EQ(services.messageBox, platform.messageBox);
    EXPECT_EQ(services.beep, platform.beep);
    EXPECT_EQ(services.screen, platform.screen);
    EXPECT_EQ(services.fileSystem, platform.fileSystem);
    ASSERT_TRUE(services.createCommonDialog);
    // The factory functions hand out the platform's one shared object instead of a new one. That
    // is why settings made on the dialog and the report recorded further down can be seen through
    // the platform.
    EXPECT_EQ(services.createCommonDialog(), platform.commonDialog);
    ASSERT_TRUE(services.createCallStackRecorder);
    EXPECT_EQ(services.createCallStackRecorder(), platform.recorder);
    EXPECT_FALSE(services.createExcelApplication);

    EXPECT_EQ(services.messageBox->MsgBox("Replace?", msgbox::kYesNo, "Q"), msgbox::kYes);
    auto dialog = services.createCommonDialog();
    dialog->SetDefaultExt("txt");
    dialog->ShowSave();
    EXPECT_EQ(dialog->FileName(), "/data/out.txt");
    services.createCallStackRecorder()->RecordReport("report");
    EXPECT_TRUE(platform.recorder->Reported());
    // The message box and the recorder write to the same stream, so their texts appear in call
    // order.
    EXPECT_EQ(out.str(), "[Q]\nReplace?\n[Yes/No] answered: Yes\nreport\n");
}

TEST(MakeConsolePlatform, ADrawnStreamIsNotATerminalUnlessSaidSo) {
    std::ostringstream plain;
    ConsolePlatform onString = MakeConsolePlatform({.out = &plain});
    onString.screen->SetMousePointer(pointer::kHourglass);
    onString.screen->Progress(1);
    onString.beep->Beep();
    EXPECT_EQ(plain.str(), "");

    std::ostringstream terminal;
    ConsolePlatform onTerminal =
        MakeConsolePlatform({.out = &terminal, .terminal = true, .escapes = true});
    onTerminal.screen->SetMousePointer(pointer::kHourglass);
    onTerminal.screen->Progress(1);
    onTerminal.beep->Beep();
    EXPECT_EQ(terminal.str(), "\r1 features\x1b[K\a");

    std::ostringstream quiet;
    ConsolePlatform onQuiet = MakeConsolePlatform({.out = &quiet, .terminal = true, .quiet = true});
    onQuiet.screen->SetMousePointer(pointer::kHourglass);
    onQuiet.screen->Progress(1);
    onQuiet.beep->Beep();
    EXPECT_EQ(quiet.str(), "");
}

TEST(MakeConsolePlatform, RegionalSettingsComeFromOptionsOrTheLocale) {
    std::ostringstream out;
    RegionalSettings comma;
    comma.decimalSeparator = ",";
    comma.shortDateFormat = "%d.%m.%Y";
    EXPECT_EQ(MakeConsolePlatform({.out = &out, .regionalSettings = comma})
                  .services.regionalSettings.decimalSeparator,
              ",");
    // The tests run under LC_ALL=C.
    const RegionalSettings fromLocale =
        MakeConsolePlatform({.out = &out}).services.regionalSettings;
    EXPECT_EQ(fromLocale.decimalSeparator, ".");
    // The expected format has a four-digit year, whereas the C locale's own date format is
    // %m/%d/%y.
    EXPECT_EQ(fromLocale.shortDateFormat, "%m/%d/%Y");
}

TEST(MakeConsolePlatform, InstalledServicesAnswerThroughThePlatform) {
    std::ostringstream out;
    ConsolePlatform platform = MakeConsolePlatform({.out = &out});
    InstallPlatform(platform.services);
    EXPECT_EQ(&MessageBox(), platform.messageBox.get());
    EXPECT_EQ(&FileSystem(), platform.fileSystem.get());
    EXPECT_EQ(&WindowSystem(), platform.windowSystem.get());
    // Installs empty services before the local stream and platform go out of scope, so that later
    // tests are not answered by objects belonging to this one.
    InstallPlatform({});
}

} // namespace
} // namespace tarnwick
