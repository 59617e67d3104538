// The driving beyond the wheel in the sample game, played through
// scripts/play/driving.input while the computer drives: the nitro key
// pushes the car on while its charge lasts and the display's bar shows the
// charge spent; a drift on the hand brake is paid for by its length; and
// the car turned round shows the wrong-way sign, with the way to turn,
// until it is back on its way.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "app/InputScript.h"
#include "core/Singletons.h"
#include "game/Car.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/RaceFrame.h"
#include "interface/Interface.h"
#include "interface/Window.h"
#include "support/SampleCopy.h"
#include "support/SourcePaths.h"

namespace {

constexpr int kFrames = 4000;
// The nitro key's two seconds in the playthrough.
constexpr int kNitroDown = 1200, kNitroUp = 1320;
constexpr float kFullBar = 200.0f;
// The first frames of the full left lock, which tell which way "left"
// turns the car.
constexpr int kLeftLock = 2400, kLeftLockTurned = 2420;
constexpr float kPi = 3.14159265f;

std::string Playthrough()
{
    std::ifstream in(std::string(RS_SOURCE_DIR) + "/scripts/play/driving.input");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The playthrough without its nitro key: the throttle held alike.
std::string WithoutNitro(const std::string& text)
{
    std::istringstream in(text);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find(" 49") == std::string::npos)
            kept += line + "\n";
    return kept;
}

CPInterface* Display()
{
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        if (screen->FindText("rule"))
            return screen;
    return nullptr;
}

std::string DisplayText(const char* name)
{
    CPInterface* hud = Display();
    const auto* text = hud ? hud->FindText(name) : nullptr;
    return text ? text->text : std::string();
}

float NitroBar()
{
    CPInterface* hud = Display();
    const CPWindow* bar = hud ? hud->FindWindow("nitro_bar") : nullptr;
    return bar ? bar->GetVertices()[1].position.x : -1.0f;
}

// The angle from a to b, between -pi and pi.
float TurnFrom(float a, float b)
{
    float d = std::fmod(b - a, 2.0f * kPi);
    if (d < 0.0f)
        d += 2.0f * kPi;
    return d > kPi ? d - 2.0f * kPi : d;
}

CPPlayer* PlayersCar()
{
    CPLevel* level = GetCurrentLevel();
    return level ? dynamic_cast<CPPlayer*>(level->GetPlayer()) : nullptr;
}

// What one run showed, in the numbers the tests look at.
struct Record {
    float topSpeedInNitro = 0.0f; // over the nitro's two seconds
    float travelledInNitro = 0.0f;
    int nitroFrames = 0;
    float barBefore = -1.0f, barAfter = -1.0f;
    float stockAfter = -1.0f;
    float moneyBefore = 0.0f, moneyAfter = 0.0f;
    int wrongWayShown = 0;  // frames the display said so
    int wrongWayFrames = 0; // frames the race found the car facing back
    // Frames the sign's turn was the one towards the race's way, and not.
    int turnRight = 0, turnWrong = 0;
    std::string out;
};

void Play(const std::string& input, Record& record)
{
    SampleCopy sample;
    GameHost::Options options;
    options.frames = 1;
    options.dataRoot = sample.GetPath();
    options.autopilot = true;
    options.wholeGame = true;
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(input, error)) << error;
    testing::internal::CaptureStdout();
    GameHost host(options);
    Vector3 from{};
    float leftFrom = 0.0f, leftTurn = 0.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
        script.Play(frame, *host.GetHeadlessInput());
        ASSERT_GT(host.Run(), 0) << "the game ended at frame " << frame;
        CPPlayer* car = PlayersCar();
        CPGameData* data = GetGameData();
        if (!car || !car->GetCar() || !data)
            continue;
        if (frame == kNitroDown - 1) {
            from = car->GetPosition();
            record.barBefore = NitroBar();
            record.moneyBefore = data->money;
        }
        if (frame >= kNitroDown && frame <= kNitroUp)
            record.topSpeedInNitro = std::max(record.topSpeedInNitro, race::BodySpeed(*car));
        if (frame == kNitroUp) {
            const Vector3 to = car->GetPosition();
            record.travelledInNitro = std::hypot(to.x - from.x, to.y - from.y);
            record.barAfter = NitroBar();
            record.stockAfter = car->GetCar()->GetNitroStock();
        }
        if (car->GetCar()->GetNitro() > 0.0f)
            ++record.nitroFrames;
        record.moneyAfter = data->money;
        const CPLevel* level = GetCurrentLevel();
        const float heading = race::HeadingOf(race::Forward(*car));
        if (frame == kLeftLock)
            leftFrom = heading;
        if (frame == kLeftLockTurned)
            leftTurn = TurnFrom(leftFrom, heading);
        const bool back = level->IsMovingBackwards();
        record.wrongWayFrames += back ? 1 : 0;
        const std::string message = DisplayText("message");
        if (message.rfind("Wrong way!", 0) != 0)
            continue;
        ++record.wrongWayShown;
        const float way = level->race.heading + (level->race.reversed ? kPi : 0.0f);
        const bool towardsLeft = (TurnFrom(heading, way) > 0.0f) == (leftTurn > 0.0f);
        const std::string expected = towardsLeft ? "Wrong way! Turn left" : "Wrong way! Turn right";
        if (leftTurn != 0.0f && back)
            ++(message == expected ? record.turnRight : record.turnWrong);
    }
    record.out = testing::internal::GetCapturedStdout();
}

class DrivingPlay : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        played = new Record;
        plain = new Record;
        const std::string input = Playthrough();
        Play(input, *played);
        Play(WithoutNitro(input), *plain);
    }
    static void TearDownTestSuite()
    {
        delete played;
        delete plain;
        played = plain = nullptr;
    }

    static Record* played;
    static Record* plain;
};

Record* DrivingPlay::played = nullptr;
Record* DrivingPlay::plain = nullptr;

} // namespace

// Two seconds of nitro spend half the charge, which the bar shows, and the
// car is faster and further on than the same race driven without it: the
// car's top speed holds it back on its own.
TEST_F(DrivingPlay, NitroPushesTheCarOnAndTheBarShowsTheChargeSpent)
{
    ASSERT_NE(played->out.find("script: nitro, charge 100"), std::string::npos) << played->out;
    EXPECT_NEAR(played->nitroFrames, kNitroUp - kNitroDown, 2);
    EXPECT_NEAR(played->stockAfter, 50.0f, 1.0f);
    EXPECT_FLOAT_EQ(played->barBefore, kFullBar);
    EXPECT_NEAR(played->barAfter, kFullBar / 2, 2.0f);
    EXPECT_EQ(plain->nitroFrames, 0);
    EXPECT_FLOAT_EQ(plain->barAfter, kFullBar);
    EXPECT_GT(played->topSpeedInNitro, plain->topSpeedInNitro + 2.0f);
    EXPECT_GT(played->travelledInNitro, plain->travelledInNitro + 2.0f);
}

// The hand brake held with the wheel locked over is a drift the race
// measures; the script pays ten a second of it, to the tenth.
TEST_F(DrivingPlay, ADriftOnTheHandBrakeIsPaidByItsLength)
{
    const std::size_t at = played->out.find("script: drift ");
    ASSERT_NE(at, std::string::npos) << played->out;
    float seconds = 0.0f;
    int pay = 0;
    ASSERT_EQ(std::sscanf(played->out.c_str() + at, "script: drift %f s paid %d", &seconds, &pay), 2);
    EXPECT_GT(seconds, 0.5f);
    EXPECT_EQ(pay, static_cast<int>(std::floor(seconds * 10.0f + 0.5f)));
    EXPECT_FLOAT_EQ(played->moneyAfter - played->moneyBefore, static_cast<float>(pay));
}

// The drift swings the car round: the race finds it facing back along the
// track and the display says so while it does, with the shorter turn back
// to the race's way, left as the left lock turns the car; the computer
// turns it round again, and the sign goes.
TEST_F(DrivingPlay, TheCarTurnedRoundShowsTheWrongWaySignUntilItIsBackOnItsWay)
{
    ASSERT_GT(played->wrongWayFrames, 30);
    EXPECT_GT(played->wrongWayShown, 30);
    EXPECT_GT(played->turnRight, 30);
    // The sign is said again each second: the car turning meanwhile may
    // pass the point where the other way round becomes the shorter.
    EXPECT_LT(played->turnWrong, played->turnRight / 10);
    EXPECT_NE(played->out.find("script: wrong way"), std::string::npos);
    EXPECT_NE(played->out.find("script: right way again"), std::string::npos);
}
