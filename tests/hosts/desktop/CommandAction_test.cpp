/*
 * Checks how a command object appears as a Qt action: its texts, its picture as an icon, its
 * enabled state and its click. The state is pulled, not pushed: the action asks the command when
 * Refresh is called and keeps that answer until the next call. One test uses the real command from
 * the class factory, one a counting command, and one gives bytes straight to the function that
 * makes icons.
 */
#include "command/ClassFactory.h"
#include "command/ClsTarnwickProp2Xl.h"
#include "command/Identity.h"
#include "hosts/desktop/CommandAction.h"
#include "tests/support/Fakes.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace tarnwick::desktop {
namespace {

// Starts disabled and counts how often it is asked and clicked, which shows when the action calls
// the command. The other answers are fixed.
class CountingCommand final : public ICommand {
public:
    bool Enabled() override {
        ++enabledAsked;
        return enabled;
    }
    bool Checked() override { return false; }
    std::string Name() override { return "Counting"; }
    std::string Caption() override { return "Caption"; }
    std::string Tooltip() override { return "Tooltip"; }
    std::string Message() override { return "Message"; }
    std::string HelpFile() override { return {}; }
    int32_t HelpContextID() override { return 0; }
    int32_t Bitmap() override { return 0; }
    std::string Category() override { return {}; }
    void OnCreate(const std::shared_ptr<IUnknown>&) override {}
    void OnClick() override { ++clicks; }

    bool enabled = false;
    int enabledAsked = 0;
    int clicks = 0;
};

TEST(CommandAction, ShowsTheCommandsPictureWithMagentaTransparentAndItsTexts) {
    testing::FakePlatform platform;
    QObject parent;
    CommandAction action(CreateObject(identity::kProgId), &parent);
    EXPECT_EQ(action.Action().text(), identity::kCommandCaption);
    EXPECT_EQ(action.Action().toolTip(), identity::kCommandCaption);

    // The picture is decoded a second time directly from its bytes, as the measure for each pixel
    // of the icon.
    const auto bytes = PictureBytes(action.Command().Bitmap());
    QImage source;
    ASSERT_TRUE(source.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"));
    ASSERT_EQ(source.size(), QSize(16, 16));
    const QImage shown = action.Action().icon().pixmap(16, 16).toImage();
    ASSERT_EQ(shown.size(), QSize(16, 16));
    int transparent = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool magenta = source.pixelColor(x, y) == QColor(255, 0, 255);
            EXPECT_EQ(shown.pixelColor(x, y).alpha(), magenta ? 0 : 255) << x << "," << y;
            transparent += magenta ? 1 : 0;
        }
    }
    // Without a magenta pixel the loop would pass and prove nothing about transparency.
    EXPECT_GT(transparent, 0) << "the picture has a background";
    EXPECT_TRUE(platform.messageBox->shown.empty());
}

TEST(CommandAction, EnabledAsOftenAsAskedAndAClickRunsOnClick) {
    QObject parent;
    auto command = std::make_shared<CountingCommand>();
    CommandAction action(command, &parent);
    action.Refresh();
    EXPECT_FALSE(action.Action().isEnabled());
    command->enabled = true;
    // The command has changed, but the action still shows the earlier answer, as nothing has
    // called Refresh since.
    EXPECT_FALSE(action.Action().isEnabled()) << "not asked yet";
    action.Refresh();
    EXPECT_TRUE(action.Action().isEnabled());
    // Two calls of Refresh, two questions: neither building the action nor reading isEnabled asks
    // the command.
    EXPECT_EQ(command->enabledAsked, 2);

    // Qt ignores trigger on a disabled action, so this must follow the Refresh that enabled it.
    action.Action().trigger();
    EXPECT_EQ(command->clicks, 1);
}

// The junk starts with the BM of a real bitmap but ends after five bytes, so the first letters
// alone must not be enough. No bytes at all give a null icon too.
TEST(CommandAction, BytesThatAreNoBitmapGiveNoIcon) {
    const uint8_t junk[] = {'B', 'M', 1, 2, 3};
    EXPECT_TRUE(CommandIcon(junk).isNull());
    EXPECT_TRUE(CommandIcon({}).isNull());
}

} // namespace
} // namespace tarnwick::desktop
