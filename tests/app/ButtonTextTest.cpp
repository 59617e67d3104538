// A player who clicks reads what a button does on the button: at 1920 x
// 1080 every text that starts on a button of the sample's menus ends on it,
// the main menu's narrow side buttons and the options' rows included.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SampleHost.h"
#include "support/ScreenBoxes.h"

#include "interface/Button.h"
#include "interface/Interface.h"
#include "script/ScriptHost.h"

namespace {

// Every text of the active screens whose first corner lies on a visible
// button and which runs off it; one line each.
std::string TextsOffTheirButtons(std::vector<std::string>* seen)
{
    std::string off;
    for (CPInterface* screen : CPInterface::GetInterfaceList()) {
        if (!screen->IsScreenActive())
            continue;
        seen->push_back(screen->GetName());
        ForEachShownText(*screen, [&](const std::vector<CPMeshVertex>& vertices) {
            const Vector3 start = vertices.front().position;
            for (const CPButton* button : screen->GetButtons()) {
                const ScreenBox box = BoxOf(*button);
                if (!button->IsVisible() || !box.Holds(start.x, start.y))
                    continue;
                for (const CPMeshVertex& v : vertices) {
                    if (!box.Holds(v.position.x, v.position.y, 1.0f)) {
                        off += screen->GetName() + ": a text on " + button->GetName() + " reaches " +
                               std::to_string(v.position.x) + "," + std::to_string(v.position.y) + "\n";
                        break;
                    }
                }
                break;
            }
        });
    }
    return off;
}

class ButtonText : public SampleHostTest {
  protected:
    void Run(const std::string& lua)
    {
        ASSERT_TRUE(host->GetScriptHost().RunText("local game = RequireScript('game.lua')\n" + lua, "test"));
        ASSERT_TRUE(Frames(2));
    }
};

TEST_F(ButtonText, TheMenusTextsStayOnTheirButtonsAt1920x1080)
{
    GameHost::Options options = FrameOptions();
    options.screen.width = 1920;
    options.screen.height = 1080;
    MakeHost(options);
    ASSERT_TRUE(Frames(20));
    std::vector<std::string> seen;

    EXPECT_EQ(TextsOffTheirButtons(&seen), "") << "main menu";
    for (const char* open : {"game.openOptions()", "game.openProfiles()", "game.openShop()",
                             "game.openCircuits()", "game.openTuning()", "game.openRecords()"}) {
        Run(std::string("game.backToMenu() ") + open);
        EXPECT_EQ(TextsOffTheirButtons(&seen), "") << open;
    }
    for (const char* screen : {"mainmenu", "options", "profile", "shop", "circuits", "tuning"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), screen), seen.end()) << screen;
}

} // namespace
