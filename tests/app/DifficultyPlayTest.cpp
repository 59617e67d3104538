// The recorded playthrough scripts/play/difficulty.input on the real host:
// the difficulty chosen on the options screen decides how much of the
// opponents' hits the player's car takes in the race that follows.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "interface/Interface.h"
#include "support/SampleHost.h"
#include "support/SourcePaths.h"

namespace {

constexpr int kRaceFrames = 3600;
// Where the playthrough clicks Difficulty, and a spot of the options
// screen where nothing stands.
const std::string kDifficultyClick = "move     492 198";
const std::string kNowhere = "move     100 460";

class DifficultyPlay : public SampleHostTest {
  protected:
    struct Outcome {
        float healthLost = 0.0f;
        std::string optionsLine;
        std::string out;
        bool difficult = false;
    };

    Outcome Play(bool chooseHard)
    {
        std::string error;
        std::string text = ReadInput();
        EXPECT_FALSE(text.empty());
        if (!chooseHard) {
            const std::size_t at = text.find(kDifficultyClick);
            EXPECT_NE(at, std::string::npos);
            text.replace(at, kDifficultyClick.size(), kNowhere);
        }
        // Each game starts as a first run would: the difficulty the last one
        // chose is kept in config.cfg for the player's next start.
        std::remove(data.Path("config.cfg").c_str());
        GameHost::Options options = FrameOptions();
        options.wholeGame = true;
        EXPECT_TRUE(options.input.Parse(text, error)) << error;
        MakeHost(options);
        testing::internal::CaptureStdout();
        // The health the race gives the car, a few frames into it.
        int frame = 0;
        for (; frame < kRaceFrames && !GetCurrentLevel(); ++frame)
            Frames(1);
        Frames(5);
        const auto playerCar = [] {
            CPLevel* level = GetCurrentLevel();
            return level ? dynamic_cast<CPPlayer*>(level->GetPlayer()) : nullptr;
        };
        const float startHealth = playerCar() ? playerCar()->combatValues[0] : 0.0f;
        Frames(kRaceFrames - frame - 5);
        Outcome outcome;
        outcome.out = testing::internal::GetCapturedStdout();
        CPPlayer* car = playerCar();
        EXPECT_NE(car, nullptr) << outcome.out;
        if (car)
            outcome.healthLost = startHealth - car->combatValues[0];
        outcome.difficult = GetGameData()->difficult;
        for (CPInterface* screen : CPInterface::GetInterfaceList())
            if (const auto* line = screen->FindText("difficulty_text"))
                outcome.optionsLine = line->text;
        host.reset();
        return outcome;
    }

    static std::string ReadInput()
    {
        std::string text;
        std::FILE* file =
            std::fopen((std::string(RS_SOURCE_DIR) + "/scripts/play/difficulty.input").c_str(), "rb");
        if (!file)
            return text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
        return text;
    }
};

TEST_F(DifficultyPlay, TheHardGameTakesTheOpponentsHitsWholeTheNormalOneHalf)
{
    const Outcome hard = Play(true);
    EXPECT_NE(hard.out.find("script: difficulty hard"), std::string::npos) << hard.out;
    EXPECT_EQ(hard.optionsLine, "Difficulty Hard");
    EXPECT_TRUE(hard.difficult);
    const Outcome normal = Play(false);
    EXPECT_EQ(normal.out.find("script: difficulty"), std::string::npos) << normal.out;
    EXPECT_EQ(normal.optionsLine, "Difficulty Normal");
    EXPECT_FALSE(normal.difficult);

    // The same race both times, the same hits: the sample's coeff.dat has
    // the normal game's car take half their damage.
    ASSERT_GT(hard.healthLost, 0.0f) << hard.out;
    EXPECT_NEAR(normal.healthLost, hard.healthLost * 0.5f, hard.healthLost * 1e-4f);
}

} // namespace
