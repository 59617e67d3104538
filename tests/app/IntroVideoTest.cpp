// The sample game's videos through the game host and the sample's own
// scripts: the intro over the whole screen on the second player, with its
// sound and the menu's music held, that a key, a click or its end leaves
// for the main menu; and the main menu's picture on the first player,
// silent under the music, heard when the music is off, stopped by a race.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/SampleHost.h"
#include "support/SourcePaths.h"

#include "Render/PAVIPlayer.h"
#include "Render/PAVIPlayer1.h"
#include "Render/PTexture.h"
#include "Render/TextureLibrary.h"
#include "Sound/PMusic.h"
#include "core/GameSettings.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "interface/Interface.h"
#include "core/GameObject.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "platform/HeadlessInputDevice.h"
#include "platform/GraphicsBuffer.h"
#include "platform/MediaStream.h"
#include "platform/Texture.h"

namespace {

const std::string kMenuVideoInput = std::string(RS_SOURCE_DIR) + "/scripts/play/menu-video.input";
constexpr int kSpaceKey = 0x39;

// A texel of a video player's frame texture as 0xRRGGBB (the sample's
// screen depth gives 5-6-5 texels); 0 when it cannot be read.
std::uint32_t FrameTexel(const CPVideoPlayer& player, int x, int y)
{
    platform::Texture* texture = player.GetTexture();
    platform::LockedRect locked;
    if (!texture || Failed(texture->LockRect(0, &locked, nullptr, 0)))
        return 0;
    std::uint16_t packed = 0;
    std::memcpy(&packed, static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch + x * 2, 2);
    texture->UnlockRect(0);
    const std::uint32_t r = (packed >> 11) << 3, g = ((packed >> 5) & 0x3Fu) << 2, b = (packed & 0x1Fu) << 3;
    return (r << 16) | (g << 8) | b;
}

bool MenuMusicPlays()
{
    const CPMusic* music = GetMusicPlayer();
    return music && music->IsPlaying() && music->GetName() == "menu.wav";
}

class IntroVideo : public SampleHostTest {
  protected:
    void Start(bool intro)
    {
        GameHost::Options options = FrameOptions();
        options.autopilot = false;
        options.intro = intro;
        MakeHost(options);
        Frames(3);
    }

    // The intro plays over the whole screen, heard, with nothing of the
    // menu under it; what the player then meets is the main menu.
    void ExpectIntroShown()
    {
        CPAVIPlayer1* intro = GetAVIPlayer1();
        ASSERT_NE(intro, nullptr);
        EXPECT_TRUE(intro->IsRunning());
        EXPECT_EQ(intro->GetVideoWidth(), 64);
        EXPECT_NE(intro->GetBasicAudio(), nullptr) << "the intro is heard";
        ASSERT_NE(intro->GetStream(), nullptr);
        EXPECT_EQ(intro->GetStream()->GetState(), platform::StreamRunState::Running);
        // Its first frames are a dark blue.
        const std::uint32_t texel = FrameTexel(*intro, 32, 24);
        EXPECT_GT(texel & 0xFFu, texel >> 16) << std::hex << texel;
        // Shown through the screen's texture "video1".
        const CPTexture* shown = GetTextureLibrary()->FindTexture("video1");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetTexture(), intro->GetTexture());
        EXPECT_NE(ActiveScreenWith("skip"), nullptr);
        EXPECT_EQ(ActiveScreenWith("start"), nullptr) << "the menu waits under the intro";
        EXPECT_FALSE(GetMusicPlayer()->IsPlaying()) << "the intro is heard alone";
        EXPECT_FALSE(GetAVIPlayer()->IsRunning());
    }

    void ExpectMenuAfterIntro()
    {
        EXPECT_FALSE(GetAVIPlayer1()->IsRunning()) << "the intro stopped";
        EXPECT_EQ(ActiveScreenWith("skip"), nullptr);
        EXPECT_NE(ActiveScreenWith("start"), nullptr) << "the main menu shows";
        EXPECT_EQ(GetCurrentLevel(), nullptr) << "nothing of the menu was pressed";
        EXPECT_TRUE(MenuMusicPlays());
        EXPECT_TRUE(GetAVIPlayer()->IsRunning()) << "the menu's picture plays";
    }
};

TEST_F(IntroVideo, AKeySkipsTheIntroToTheMenu)
{
    Start(true);
    ExpectIntroShown();
    TapKey(kSpaceKey);
    Frames(2);
    ExpectMenuAfterIntro();
}

TEST_F(IntroVideo, AClickAnywhereOnItSkipsTheIntro)
{
    Start(true);
    ExpectIntroShown();
    // Where the menu's Start button stands under it.
    QuickClick(320.0f, 180.0f);
    Frames(2);
    ExpectMenuAfterIntro();
}

TEST_F(IntroVideo, TheIntroEndsWithItsVideo)
{
    Start(true);
    ExpectIntroShown();
    Frames(150);
    EXPECT_TRUE(GetAVIPlayer1()->IsRunning()) << "two and a half seconds in, it plays on";
    Frames(40);
    ExpectMenuAfterIntro();
}

// Without the intro (headless, or input played back) the game opens on
// the menu at once, as the recorded playthroughs expect.
TEST_F(IntroVideo, TheMenusPictureIsSilentUnderTheMusicAndStopsForTheRace)
{
    Start(false);
    EXPECT_FALSE(GetAVIPlayer1()->IsRunning()) << "no intro";
    EXPECT_NE(ActiveScreenWith("start"), nullptr);
    EXPECT_TRUE(MenuMusicPlays());
    CPAVIPlayer* preview = GetAVIPlayer();
    ASSERT_TRUE(preview->IsRunning());
    EXPECT_TRUE(preview->IsNoSound());
    EXPECT_EQ(preview->GetBasicAudio(), nullptr) << "only the music is heard";
    EXPECT_EQ(preview->GetVideoWidth(), 32);
    EXPECT_EQ(GetTextureLibrary()->FindTexture("video")->GetTexture(), preview->GetTexture());
    EXPECT_NE(FrameTexel(*preview, 16, 12), 0u) << "its frames reach the texture";

    SlowClick(320.0f, 180.0f); // Start
    ASSERT_NE(GetCurrentLevel(), nullptr);
    EXPECT_FALSE(preview->IsRunning()) << "the race has no picture of the menu";
}

// The width of a draw's quads in screen pixels, read back from its
// vertices (the position leads each vertex).
float DrawnWidth(const platform::DrawRecord& draw)
{
    auto* buffer = const_cast<platform::VertexBuffer*>(draw.vertexBuffer);
    void* data = nullptr;
    if (!buffer || draw.stride == 0 || Failed(buffer->Lock(0, 0, &data, 0)))
        return -1.0f;
    float left = 1e9f;
    float right = -1e9f;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t i = 0; i < draw.vertexCount; ++i) {
        float x = 0.0f;
        const std::size_t at = (static_cast<std::size_t>(draw.baseVertex) + draw.minIndex + i) * draw.stride;
        std::memcpy(&x, bytes + at, sizeof x);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    buffer->Unlock();
    return right - left;
}

// The pointer over the menu's picture is drawn over it: the screen that
// shows the picture is drawn after the menu, the menu's cursor after all.
TEST_F(IntroVideo, ThePointerIsDrawnOverTheMenusPicture)
{
    Start(false);
    ASSERT_TRUE(GetAVIPlayer()->IsRunning());
    host->GetHeadlessInput()->MoveMouseTo(480.0f, 130.0f); // on the picture
    Frames(2);
    CPInterface* menu = ActiveScreenWith("start");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetCursorObject(), nullptr);
    ASSERT_TRUE(menu->GetCursorObject()->IsVisible());

    // The frame's last two draws are single quads, the picture's (112
    // pixels wide) and the cursor's (16), the cursor's last.
    const auto& draws = host->GetHeadlessDevice()->GetLastFrameDraws();
    ASSERT_GE(draws.size(), 2u);
    const platform::DrawRecord& last = draws.back();
    const platform::DrawRecord& before = draws[draws.size() - 2];
    EXPECT_EQ(last.primitiveCount, 2u);
    EXPECT_EQ(before.primitiveCount, 2u);
    EXPECT_FLOAT_EQ(DrawnWidth(before), 112.0f) << "the picture";
    EXPECT_FLOAT_EQ(DrawnWidth(last), 16.0f) << "the cursor";
}

// scripts/play/menu-video.input: the music turned off in the options; back
// on the main menu its video is heard in the music's place, until Start.
TEST_F(IntroVideo, WithTheMusicOffTheMenusPictureIsHeard)
{
    GameHost::Options options = FrameOptions();
    options.autopilot = false;
    std::string error;
    ASSERT_TRUE(options.input.Load(kMenuVideoInput, error)) << error;
    options.frames = 150;
    MakeHost(options);
    host->Run();
    CPAVIPlayer* preview = GetAVIPlayer();
    EXPECT_EQ(GetGameSettings().musicVolume, 0.0f) << "the music is off";
    ASSERT_NE(ActiveScreenWith("start"), nullptr) << "back on the main menu";
    EXPECT_TRUE(preview->IsRunning());
    EXPECT_FALSE(preview->IsNoSound());
    EXPECT_NE(preview->GetBasicAudio(), nullptr) << "the picture is heard";
}

// scripts/play/intro.input, played as the game's own options ask (the
// intro even with input played back): the intro heard on the second
// player, skipped by a key at its frame; the menu's picture on the first
// player under the music, until Start.
TEST_F(IntroVideo, TheRecordedIntroIsSkippedToTheMenuAndItsPicture)
{
    GameHost::Options options = FrameOptions();
    options.wholeGame = true;
    options.intro = true;
    std::string error;
    ASSERT_TRUE(options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/play/intro.input", error)) << error;
    MakeHost(options);
    ASSERT_TRUE(RunTo(10));
    ExpectIntroShown();
    ASSERT_TRUE(RunTo(90));
    EXPECT_TRUE(GetAVIPlayer1()->IsRunning()) << "it plays on until the key";
    EXPECT_NE(ActiveScreenWith("skip"), nullptr);
    ASSERT_TRUE(RunTo(95));
    ExpectMenuAfterIntro();
    EXPECT_TRUE(GetAVIPlayer()->IsNoSound()) << "silent under the music";
    ASSERT_TRUE(RunTo(230));
    ASSERT_NE(GetCurrentLevel(), nullptr) << "Start began the race";
    EXPECT_FALSE(GetAVIPlayer()->IsRunning());
    EXPECT_FALSE(GetAVIPlayer1()->IsRunning());
}

} // namespace
