// The texts of the sample's screens stay on their panels when they say the
// most they can: the longest profile name with a fortune on the main menu,
// a car with everything fitted in the shop, a lost race's results. The
// shop names what the car carries in words, as the items are sold.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SampleHost.h"
#include "support/ScreenBoxes.h"

#include "interface/Interface.h"
#include "interface/Window.h"
#include "script/ScriptHost.h"

namespace {

// Every text of the active screens that has a panel and starts on it ends
// on it; returns what runs past, one line each.
std::string TextsPastTheirPanels(std::vector<std::string>* seen)
{
    std::string past;
    for (CPInterface* screen : CPInterface::GetInterfaceList()) {
        const CPWindow* panel = screen->IsScreenActive() ? screen->FindWindow("panel") : nullptr;
        if (!panel)
            continue;
        seen->push_back(screen->GetName());
        const ScreenBox box = BoxOf(*panel);
        ForEachShownText(*screen, [&](const std::vector<CPMeshVertex>& vertices) {
            const Vector3 start = vertices.front().position;
            if (!box.Holds(start.x, start.y))
                return;
            for (const CPMeshVertex& v : vertices) {
                if (v.position.x > box.right + 1.0f || v.position.y > box.bottom + 1.0f) {
                    past += screen->GetName() + ": a text from " + std::to_string(start.x) + "," +
                            std::to_string(start.y) + " reaches " + std::to_string(v.position.x) + "," +
                            std::to_string(v.position.y) + "\n";
                    break;
                }
            }
        });
    }
    return past;
}

class PanelText : public SampleHostTest {
  protected:
    void Run(const std::string& lua)
    {
        ASSERT_TRUE(host->GetScriptHost().RunText("local game = RequireScript('game.lua')\n" + lua, "test"));
    }
};

} // namespace

TEST_F(PanelText, TheLongestTextsStayOnThePanels)
{
    MakeHost(FrameOptions());
    ASSERT_TRUE(Frames(20));
    std::vector<std::string> seen;

    // The main menu with a name as long as the name box takes and more
    // money than a season pays.
    Run("SetProfileName('ABCDEFGHIJKL') game.setMoney(9999999) game.refreshMenu()");
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(TextsPastTheirPanels(&seen), "");
    // The menu's longest messages.
    for (const char* message :
         {"Manual opens on desktop", "The manual is missing", "Taken off, unsold: laser9",
          "Unsold kit taken off: 11", "Cannot load level2"}) {
        Run(std::string("game.setMenuMessage('") + message + "')");
        ASSERT_TRUE(Frames(2));
        EXPECT_EQ(TextsPastTheirPanels(&seen), "") << message;
    }

    // The shop with every slot of the car filled; what the car carries is
    // named as the shop sells it, not by its key.
    Run("local setText = SetText\n"
        "SetText = function(screen, name, text) if name == 'fitted' then fitted = text end"
        " return setText(screen, name, text) end\n"
        "SetCarInfo('mgun', 'rlauncher', 'mgun', 'nitro1', 'nitro1', 'bumper1', 'engine1', 'armour1',"
        " 'smartbomb', 12, 'mine1')\n"
        "CommitCarSettings() game.openShop() SetText = setText");
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(TextsPastTheirPanels(&seen), "");
    Run("assert(fitted:find('Roof gun', 1, true) and fitted:find('Smart bomb x12', 1, true), fitted)\n"
        "assert(not fitted:find('rlauncher', 1, true) and not fitted:find('mine1', 1, true), fitted)");

    // A race lost at once: the results say so with the money.
    Run("game.backToMenu()");
    ASSERT_TRUE(Frames(2));
    QuickClick(320, 180);
    ASSERT_TRUE(Frames(60));
    Run("game.loseRace('level_failed')");
    // The race holds its end a few seconds for the loss to be read.
    for (int i = 0; i < 600 && !ActiveScreenWith("menu"); ++i)
        ASSERT_TRUE(Frames(1));
    EXPECT_EQ(TextsPastTheirPanels(&seen), "");

    EXPECT_NE(std::find(seen.begin(), seen.end(), "mainmenu"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "shop"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "results"), seen.end());
}

// The tuning screen's note under its rows, as the recorded playthrough
// reaches it, is cut word by word into lines that end on the panel.
TEST_F(PanelText, TheTuningNoteIsCutIntoLinesOnThePanel)
{
    MakeHost(PlaythroughOptions("tuning.input"));
    ASSERT_TRUE(RunTo(45));
    ASSERT_NE(ActiveScreenWith("less1"), nullptr) << "the recording did not open the tuning";
    EXPECT_EQ(ActiveScreenText("message"), "Each race from now on starts with the car as^set here");
    std::vector<std::string> seen;
    EXPECT_EQ(TextsPastTheirPanels(&seen), "");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "tuning"), seen.end());
}

// The cut: blanks of any run between words become one, a word longer than
// a line has a line of its own, and a text of blanks alone shows nothing.
TEST_F(PanelText, LinesAreCutAtBlanksOnly)
{
    MakeHost(FrameOptions());
    ASSERT_TRUE(Frames(1));
    Run("local cases = {\n"
        "  { '', 10, '' }, { '   ', 10, '' }, { 'one', 10, 'one' },\n"
        "  { '  one   two\\tthree ', 10, 'one two^three' }, { 'one two', 7, 'one two' },\n"
        "  { 'a longestword b', 5, 'a^longestword^b' },\n"
        "}\n"
        "for _, c in ipairs(cases) do\n"
        "  local got = game.wrapWords(c[1], c[2])\n"
        "  assert(got == c[3], string.format('%q at %d gave %q', c[1], c[2], got))\n"
        "end");
}
