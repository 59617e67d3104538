// The sample game's screens as a player meets them, through the real host:
// the race's results fade in from black, the shop's Buy is held while
// the money falls short, the pause comes up with no button chosen, the
// arrows hide the pointer and the mouse brings it back, the display's
// messages slide into place, and the lap clock comes in from the right and
// shows the time left and the enemies brought down, a new profile's from
// none.
#include <algorithm>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "Render/PRender.h"
#include "Render/RenderObject.h"
#include "app/GameHost.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/Interface.h"
#include "interface/TextItem.h"
#include "interface/Window.h"
#include "platform/HeadlessInputDevice.h"
#include "script/ScriptHost.h"
#include "support/SampleHost.h"

namespace {

constexpr int kDown = 0xD0;
constexpr int kReturn = 0x1C;
constexpr int kEscape = 0x01;

// The screen that has a text of that name, shown or not.
CPInterface* ScreenWithText(const std::string& name)
{
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        if (screen->FindText(name))
            return screen;
    return nullptr;
}

// The height of a text as laid out: its glyphs' top to their bottom.
float TextHeight(CPInterface* screen, const std::string& name)
{
    const CPTextItem* item = screen ? screen->FindText(name) : nullptr;
    const auto* text = item ? item->textObject.As<CPGameObject>() : nullptr;
    const auto* render = text ? text->Parts().GetRenderObject().As<CPRenderObject>() : nullptr;
    if (!render || render->GetVertices().empty())
        return 0.0f;
    float top = render->GetVertices().front().position.y;
    float bottom = top;
    for (const CPMeshVertex& v : render->GetVertices()) {
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    return bottom - top;
}

std::string TextOf(CPInterface* screen, const std::string& name)
{
    const CPTextItem* text = screen ? screen->FindText(name) : nullptr;
    return text ? text->text : "<no text " + name + ">";
}

class ScreensPlay : public SampleHostTest {
  protected:
    void SetUp() override
    {
        GameHost::Options options = FrameOptions();
        options.untilQuit = true;
        MakeHost(options);
        input = host->GetHeadlessInput();
        ASSERT_TRUE(Frames(5));
    }

    void Tap(int scanCode)
    {
        TapKey(scanCode);
        ASSERT_TRUE(Frames(3));
    }

    void Script(const char* chunk)
    {
        lua_State* L = host->GetScriptHost().GetState();
        ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }

    // The share of the full picture the screen shows, 0 black to 1.
    static float Fade()
    {
        const CPRender* render = GetRender();
        return render->GetFade() / static_cast<float>(render->GetFadeMaximum());
    }

    // The main menu's Start by the keys.
    void StartRace()
    {
        Tap(kDown);
        Tap(kReturn);
        ASSERT_NE(host->GetLevel(), nullptr) << "Return on Start did not start the race";
    }

    platform::HeadlessInputDevice* input = nullptr;
};

} // namespace

TEST_F(ScreensPlay, TheResultsFadeInFromBlack)
{
    StartRace();
    ASSERT_TRUE(Frames(40));
    EXPECT_FLOAT_EQ(Fade(), 1.0f) << "the race is not shown in full";

    // The race ends as its place comes in: the results come up from black.
    Script("local game = RequireScript('game.lua'); game.place = '1st'; game.endRace()");
    ASSERT_NE(ActiveScreenWith("continue"), nullptr) << "the results are not shown";
    ASSERT_TRUE(Frames(1));
    EXPECT_LT(Fade(), 0.1f);
    ASSERT_TRUE(Frames(18));
    EXPECT_GT(Fade(), 0.3f);
    EXPECT_LT(Fade(), 0.8f);
    ASSERT_TRUE(Frames(20));
    EXPECT_FLOAT_EQ(Fade(), 1.0f);
}

TEST_F(ScreensPlay, TheLapClockTellsTheTimeLeftAndTheEnemiesDown)
{
    StartRace();
    CPInterface* clock = ScreenWithText("kills");
    ASSERT_NE(clock, nullptr) << "no lap clock in the race";
    const CPWindow* panel = clock->FindWindow("clock_panel");
    ASSERT_NE(panel, nullptr);
    // It comes in from the right, its texts with it.
    const float enteringX = panel->GetX();
    const float enteringText = clock->FindText("kills")->x;
    ASSERT_TRUE(Frames(90));
    EXPECT_GT(enteringX, panel->GetX() + 100.0f);
    EXPECT_FLOAT_EQ(enteringText - clock->FindText("kills")->x, enteringX - panel->GetX());
    EXPECT_EQ(TextOf(clock, "time_label"), "Lap time left");
    EXPECT_EQ(TextOf(clock, "kills_label"), "Enemies down");
    // The first circuit's lap has three minutes.
    const std::string early = TextOf(clock, "time");
    EXPECT_TRUE(std::regex_match(early, std::regex("02:5[0-9]"))) << early;
    EXPECT_EQ(TextOf(clock, "kills"), "00000");

    GetGameData()->kills = 3;
    ASSERT_TRUE(Frames(180));
    const std::string later = TextOf(clock, "time");
    EXPECT_TRUE(std::regex_match(later, std::regex("02:5[0-9]"))) << later;
    EXPECT_LT(later, early) << "the lap's time left does not run down";
    EXPECT_EQ(TextOf(clock, "kills"), "00003");
}

TEST_F(ScreensPlay, TheDisplaysMessageSlidesDownIntoPlace)
{
    StartRace();
    ASSERT_TRUE(Frames(60));
    CPInterface* hud = ScreenWithText("rule");
    ASSERT_NE(hud, nullptr);
    const CPTextItem* message = hud->FindText("message");
    ASSERT_NE(message, nullptr);
    const float home = message->y;

    Script("RequireScript('game.lua').say('Checkpoint')");
    ASSERT_TRUE(Frames(2));
    EXPECT_LT(message->y, home - 20.0f) << "the message did not start above its place";
    EXPECT_EQ(message->text, "Checkpoint");
    ASSERT_TRUE(Frames(20));
    EXPECT_FLOAT_EQ(message->y, home);
    EXPECT_EQ(message->text, "Checkpoint");
}

TEST_F(ScreensPlay, ThePauseComesUpWithNoButtonChosenUnderThePointer)
{
    StartRace();
    ASSERT_TRUE(Frames(60));
    // The pointer lies where the pause's Resume comes.
    input->MoveMouseTo(320, 180);
    ASSERT_TRUE(Frames(2));
    Tap(kEscape);
    CPInterface* pause = ActiveScreenWith("resume");
    ASSERT_NE(pause, nullptr) << "Escape did not pause the race";
    EXPECT_EQ(pause->GetHovered(), nullptr) << "the pause came up with a button chosen";
    // Its title, in the big font, tells the lap.
    EXPECT_FLOAT_EQ(TextHeight(pause, "title"), 1.5f * TextHeight(pause, "resume_text"));
    // Return chooses nothing: the race stays held.
    Tap(kReturn);
    EXPECT_NE(ActiveScreenWith("resume"), nullptr);

    // Moved, the pointer chooses what it is over.
    input->MoveMouseTo(322, 182);
    ASSERT_TRUE(Frames(2));
    ASSERT_NE(pause->GetHovered(), nullptr);
    EXPECT_EQ(pause->GetHovered()->GetName(), "resume");
}

TEST_F(ScreensPlay, ThePauseHidesTheDisplaysTextsAndBarsThatWouldLieOverIt)
{
    StartRace();
    ASSERT_TRUE(Frames(60));
    CPInterface* hud = ScreenWithText("rule");
    CPInterface* bars = ScreenWithText("speed1");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(bars, nullptr);
    const auto barShown = [bars] {
        const CPWindow* bar = bars->FindWindow("bar1");
        return bar && bar->IsVisible();
    };
    Script("RequireScript('game.lua').say('Checkpoint')");
    ASSERT_TRUE(Frames(2));
    ASSERT_EQ(hud->FindText("rule")->text, "Finish in the top 3");
    ASSERT_EQ(hud->FindText("message")->text, "Checkpoint");
    ASSERT_TRUE(barShown()) << "no rival near the start";

    Tap(kEscape);
    ASSERT_NE(ActiveScreenWith("resume"), nullptr);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(hud->FindText("rule")->text, "");
    EXPECT_EQ(hud->FindText("message")->text, "");
    EXPECT_FALSE(barShown());

    // Resumed, they come back as they stood.
    Tap(kEscape);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);
    EXPECT_EQ(hud->FindText("rule")->text, "Finish in the top 3");
    EXPECT_EQ(hud->FindText("message")->text, "Checkpoint");
    EXPECT_TRUE(barShown());
}

TEST_F(ScreensPlay, TheArrowsHideThePointerAndTheMouseBringsItBack)
{
    CPInterface* menu = ActiveScreenWith("start");
    ASSERT_NE(menu, nullptr);
    // The game's name stands out in the big font.
    EXPECT_GT(TextHeight(menu, "title"), 0.0f);
    EXPECT_FLOAT_EQ(TextHeight(menu, "title"), 1.5f * TextHeight(menu, "start_text"));

    Tap(kDown);
    EXPECT_EQ(menu->GetCursorName(), "none");
    input->MoveMouseTo(100, 100);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(menu->GetCursorName(), "cursor");
}

TEST_F(ScreensPlay, TheShopHoldsBuyWhileTheMoneyFallsShort)
{
    SlowClick(320, 300); // Shop
    CPInterface* shop = ActiveScreenWith("buy");
    ASSERT_NE(shop, nullptr) << "the shop is not shown";
    const CPWindow* buy = shop->FindWindow("buy");
    ASSERT_NE(buy, nullptr);

    Script("RequireScript('game.lua').setMoney(0)");
    SlowClick(476, 380); // Next
    EXPECT_FALSE(buy->IsEnabled());
    EXPECT_TRUE(std::regex_match(TextOf(shop, "message"), std::regex("[0-9]+ more to buy this")))
        << TextOf(shop, "message");
    SlowClick(186, 440); // Buy, held: nothing is bought
    EXPECT_EQ(GetGameData()->money, 0.0f);
    EXPECT_FALSE(buy->IsEnabled());

    Script("RequireScript('game.lua').setMoney(100000)");
    SlowClick(476, 380); // Next
    EXPECT_TRUE(buy->IsEnabled());
    EXPECT_EQ(TextOf(shop, "message"), "");
    SlowClick(186, 440); // Buy
    EXPECT_EQ(TextOf(shop, "message").rfind("Bought ", 0), 0u) << TextOf(shop, "message");
    EXPECT_LT(GetGameData()->money, 100000.0f);
}

TEST_F(ScreensPlay, ANewProfileStartsWithNoEnemiesDown)
{
    GetGameData()->kills = 4;
    SlowClick(320, 240); // Profile
    ASSERT_NE(ActiveScreenWith("new"), nullptr) << "the profiles are not shown";
    SlowClick(476, 80); // New
    EXPECT_EQ(GetGameData()->kills, 0);
}
