#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/RaceTestWorld.h"

namespace {

class RaceLapsTest : public RaceTest {
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        level->InitRaceTrack();
        SetStartLine();
        level->InitRaceTrack();
        Place(*player, 0);
        level->race.playerNearestPoint = 0;
        ClearSent();
    }

    // A square twice as wide, whose track has room for each boundary of
    // progress on its own: the start reset's 70 lies below the opponents'
    // lap slack of n - 50.
    void UseLongTrack()
    {
        level->SetSplines(CPObjectPtr(LoadSquarePath(2 * kSide)), CPObjectPtr(), CPObjectPtr());
        level->InitRaceTrack();
        SetStartLine();
        level->InitRaceTrack();
    }

    // Puts the opponent of the index on the track point, as if it had come
    // there with the progress given.
    void PlaceOpponent(CountingCar& car, std::size_t index, std::int32_t at, std::int32_t progress)
    {
        Place(car, at);
        level->race.opponentNearestPoint[index] = at;
        level->race.opponentProgress[index] = progress;
    }
};

TEST_F(RaceLapsTest, TrackPointsRunInTheDrivingDirectionRoundTheWholeRing)
{
    const CPSpline& path = *level->GetPathSpline();
    const std::int32_t n = TrackSize();
    ASSERT_EQ(static_cast<std::size_t>(n), path.GetRingSize());
    EXPECT_EQ(level->trackPoints[0], path.GetFirstLine());
    // Driving runs from a line to its previous line.
    for (std::int32_t i = 0; i + 1 < n; ++i)
        EXPECT_EQ(level->trackPoints[static_cast<std::size_t>(i + 1)],
                  level->trackPoints[static_cast<std::size_t>(i)]->previous);

    level->race.reversed = true;
    level->InitRaceTrack();
    ASSERT_EQ(TrackSize(), n);
    EXPECT_EQ(level->trackPoints[1], path.GetFirstLine()->next);
}

TEST_F(RaceLapsTest, NearestPointsOfPlayerStartAndOpponents)
{
    CountingCar* a = AddOpponent();
    CountingCar* both = AddOpponent(CPPlayer::kBothSides);
    CountingCar* far = AddOpponent();
    Place(*player, 7);
    Place(*a, 12);
    Place(*both, 20);
    far->SetPosition({5000.0f, 5000.0f, 0.0f});
    level->race.opponentNearestPoint[1] = 99;
    level->InitRaceTrack();
    EXPECT_EQ(level->race.playerNearestPoint, 7);
    EXPECT_EQ(level->race.startPoint, 0);
    EXPECT_EQ(level->race.playerProgress, 0);
    EXPECT_EQ(level->race.opponentNearestPoint[0], 12);
    // Cars that count for both sides are not placed on the track.
    EXPECT_EQ(level->race.opponentNearestPoint[1], 99);
    // Nothing within about 316 units is no point at all.
    EXPECT_EQ(level->race.opponentNearestPoint[2], -1);
    EXPECT_EQ(level->race.finishLineDirection.z, 0.0f);
}

TEST_F(RaceLapsTest, AJumpOfMoreThanFourteenPointsWrapsRoundTheStart)
{
    const std::int32_t n = TrackSize();
    struct Case {
        std::int32_t from, to, step;
    };
    // A wrap takes n - 1 off or on, so the step across the start counts
    // one point short.
    const Case cases[] = {
        {20, 34, 14},  {20, 35, 15 - (n - 1)}, {34, 20, -14}, {35, 20, -15 + (n - 1)},
        {n - 1, 0, 0}, {0, n - 1, 0},
    };
    for (const Case& c : cases) {
        data.currentRound = 2;
        level->race.playerNearestPoint = c.from;
        level->race.playerProgress = 30;
        data.trackProgress = 100;
        Place(*player, c.to);
        level->UpdateLaps();
        EXPECT_EQ(level->race.playerProgress, 30 + c.step) << c.from << " -> " << c.to;
        EXPECT_EQ(data.trackProgress, 100 + c.step) << c.from << " -> " << c.to;
        EXPECT_EQ(level->race.playerNearestPoint, c.to);
        EXPECT_EQ(data.currentRound, 2);
    }
}

TEST_F(RaceLapsTest, ScriptedDriveCountsLapsAndFinishesFirst)
{
    data.roundCount = 3;
    const std::int32_t n = TrackSize();
    std::int32_t at = 0;
    level->race.raceRunning = true;

    DriveAll({player}, at, n);
    EXPECT_EQ(data.currentRound, 2);
    EXPECT_EQ(Sent("game_interface"), (std::vector<std::string>{"show_message(krug_proiden!)"}));
    EXPECT_EQ(level->race.playerProgress, 0);
    EXPECT_EQ(data.trackProgress, n - 1);
    // The lap ends in its n-th frame, whose time already counts for the
    // next lap.
    EXPECT_NEAR(data.roundTimes[0], (n - 1) * 0.02f, 1e-4f);
    EXPECT_FLOAT_EQ(data.roundTimes[1], 0.02f);

    DriveAll({player}, at, n);
    EXPECT_EQ(data.currentRound, 3);
    EXPECT_EQ(Sent("game_interface"), (std::vector<std::string>{"show_message(posledniy_krug!)"}));
    EXPECT_EQ(data.trackProgress, 2 * (n - 1));

    DriveAll({player}, at, n);
    EXPECT_EQ(level->race.places[0], CPLevel::kPlayerPlace);
    EXPECT_TRUE(Sent("game_interface").empty());
    // The place is told in the frame after the finish.
    Frame();
    EXPECT_EQ(Sent("game_interface"), (std::vector<std::string>{"place(1st)", "show_message(finish!)"}));
    EXPECT_EQ(Sent("jeep"), (std::vector<std::string>{"game_over()"}));
    EXPECT_TRUE(level->race.raceOver);
    EXPECT_TRUE(level->race.raceDecided);
    // Later frames count on but tell nothing more.
    DriveAll({player}, at, n + 1);
    EXPECT_TRUE(Sent("game_interface").empty());
    EXPECT_TRUE(Sent("jeep").empty());
}

TEST_F(RaceLapsTest, ALapNeedsThePlayerOnTheFinishLine)
{
    const std::int32_t n = TrackSize();
    std::int32_t at = 0;
    DriveAll({player}, at, n - 1);
    // At the start point, but 3 units short of the line, which runs across
    // the last piece of the track.
    const Vector3 start = TrackPoint(0);
    const Vector3 along = Normalize(start - TrackPoint(1));
    player->SetPosition(start + along * 3.0f);
    Frame();
    EXPECT_EQ(level->race.playerNearestPoint, 0);
    EXPECT_EQ(data.currentRound, 1);
    player->SetPosition(start + along * 1.5f);
    Frame();
    EXPECT_EQ(data.currentRound, 2);
}

TEST_F(RaceLapsTest, StandingBehindTheStartCountsNoProgress)
{
    // Backing from the start over the line and coming back again.
    Place(*player, -3);
    Frame();
    // Three points back count two (the step across the start is one short).
    EXPECT_EQ(data.trackProgress, -1 - 2);
    Place(*player, 0);
    Frame();
    EXPECT_EQ(data.trackProgress, 0);
    EXPECT_EQ(data.currentRound, 1);
}

TEST_F(RaceLapsTest, TheLapAndStartBoundariesOfThePlayer)
{
    UseLongTrack();
    const std::int32_t n = TrackSize();
    ASSERT_GT(n - 20, 70);
    data.roundCount = 5;
    // The race's total progress before the frame.
    constexpr std::int32_t kTotal = 500;
    struct Case {
        std::int32_t at, progress, round;
        std::int32_t roundAfter, progressAfter, totalAfter;
    };
    const Case cases[] = {
        // A lap needs all but 20 points of progress, at the start point.
        {0, n - 21, 1, 1, n - 21, kTotal},
        {0, n - 20, 1, 2, 0, n - 1},
        {0, n - 20, 3, 4, 0, 3 * (n - 1)},
        // Less than 70 at the start point on the first lap is standing
        // behind the start line: the total starts again from 0.
        {0, 69, 1, 1, 69, 0},
        {0, 70, 1, 1, 70, kTotal},
        {0, 69, 2, 2, 69, kTotal},
        {1, 69, 1, 1, 69, kTotal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "point " << c.at << ", progress " << c.progress << ", round " << c.round);
        data.currentRound = c.round;
        data.trackProgress = kTotal;
        level->race.playerNearestPoint = c.at;
        level->race.playerProgress = c.progress;
        Place(*player, c.at);
        level->UpdateLaps();
        EXPECT_EQ(data.currentRound, c.roundAfter);
        EXPECT_EQ(level->race.playerProgress, c.progressAfter);
        EXPECT_EQ(data.trackProgress, c.totalAfter);
    }
}

TEST_F(RaceLapsTest, TheLapAndStartBoundariesOfAnOpponent)
{
    CountingCar* car = AddOpponent();
    UseLongTrack();
    const std::int32_t n = TrackSize();
    ASSERT_GT(n - 50, 70);
    data.roundCount = 5;
    constexpr std::int32_t kTotal = 500;
    struct Case {
        std::int32_t at, progress, lap;
        std::int32_t lapAfter, progressAfter, totalAfter;
    };
    const Case cases[] = {
        // An opponent's lap needs all but 50 points, at the start point,
        // wherever the finish line runs.
        {0, n - 51, 1, 1, n - 51, kTotal}, {0, n - 50, 1, 2, 0, n - 1},
        {0, n - 50, 3, 4, 0, 3 * (n - 1)}, {0, 69, 1, 1, 69, 0},
        {0, 70, 1, 1, 70, kTotal},         {0, 69, 2, 2, 69, kTotal},
        {1, 69, 1, 1, 69, kTotal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "point " << c.at << ", progress " << c.progress << ", lap " << c.lap);
        CPLapRecord& record = data.GetLapRecord("0");
        record.lapNumber = c.lap;
        record.trackProgress = kTotal;
        PlaceOpponent(*car, 0, c.at, c.progress);
        level->UpdateLaps();
        EXPECT_EQ(record.lapNumber, c.lapAfter);
        EXPECT_EQ(level->race.opponentProgress[0], c.progressAfter);
        EXPECT_EQ(record.trackProgress, c.totalAfter);
        EXPECT_EQ(level->race.places, (std::array<std::int32_t, 3>{-1, -1, -1}));
    }
}

TEST_F(RaceLapsTest, FinishersTakeTheFirstEmptyPlaceOnceThePlayerFirstThenByIndex)
{
    const std::vector<CountingCar*> cars{AddOpponent(), AddOpponent(), AddOpponent()};
    level->InitRaceTrack();
    const std::int32_t n = TrackSize();
    const std::int32_t P = CPLevel::kPlayerPlace;
    using Places = std::array<std::int32_t, 3>;
    struct Case {
        std::int32_t rounds;
        Places before;
        // Who completes a lap in the frame, and which lap it completes.
        bool player;
        std::vector<std::size_t> opponents;
        std::int32_t lap;
        Places after;
    };
    const Case cases[] = {
        // Only a lap past the number of rounds finishes.
        {2, {-1, -1, -1}, true, {0}, 1, {-1, -1, -1}},
        {2, {-1, -1, -1}, false, {0}, 2, {0, -1, -1}},
        {2, {-1, -1, -1}, true, {}, 2, {P, -1, -1}},
        // In one frame the player goes first, then the opponents by index;
        // a fourth finisher gets no place.
        {1, {-1, -1, -1}, true, {0, 1, 2}, 1, {P, 0, 1}},
        {1, {-1, -1, -1}, false, {1, 2}, 1, {1, 2, -1}},
        // The first empty place, wherever it is.
        {1, {-1, 2, -1}, false, {0, 1}, 1, {0, 2, 1}},
        // A car that holds a place is not placed again.
        {1, {1, -1, -1}, false, {1}, 2, {1, -1, -1}},
        {1, {P, -1, -1}, true, {0}, 2, {P, 0, -1}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++number);
        data.roundCount = c.rounds;
        level->race.places = c.before;
        // Cars that do not finish wait further on.
        const std::int32_t away = 10;
        data.currentRound = c.player ? c.lap : 1;
        level->race.playerNearestPoint = c.player ? 0 : away;
        level->race.playerProgress = c.player ? n - 1 : away;
        Place(*player, c.player ? 0 : away);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const bool finishing = std::find(c.opponents.begin(), c.opponents.end(), i) != c.opponents.end();
            data.GetLapRecord(i).lapNumber = finishing ? c.lap : 1;
            PlaceOpponent(*cars[i], i, finishing ? 0 : away, finishing ? n - 1 : away);
        }
        level->UpdateLaps();
        EXPECT_EQ(level->race.places, c.after);
        EXPECT_EQ(data.currentRound, c.player ? c.lap + 1 : 1);
        for (std::size_t i : c.opponents)
            EXPECT_EQ(data.GetLapRecord(i).lapNumber, c.lap + 1) << i;
    }
}

TEST_F(RaceLapsTest, WithoutTrackPointsNoLapIsEverCompleted)
{
    level->SetSplines(CPObjectPtr(), CPObjectPtr(), CPObjectPtr());
    level->InitRaceTrack();
    ASSERT_TRUE(level->trackPoints.empty());
    EXPECT_EQ(level->race.startPoint, -1);
    player->SetPosition(level->race.startPosition);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(data.currentRound, 1);
    EXPECT_EQ(level->race.playerNearestPoint, -1);
    EXPECT_EQ(level->race.places[0], -1);
}

TEST_F(RaceLapsTest, SameFrameFinishGoesToThePlayerThenOpponentsByIndex)
{
    CountingCar* first = AddOpponent();
    CountingCar* second = AddOpponent();
    CountingCar* third = AddOpponent();
    level->InitRaceTrack();
    level->race.requiredPlace = 1;
    data.roundCount = 1;
    const std::int32_t n = TrackSize();
    std::int32_t at = 0;
    // The third opponent runs a point behind and finishes a frame later.
    third->SetPosition(TrackPoint(-1));
    for (std::int32_t i = 0; i < n; ++i) {
        ++at;
        for (CPGameObject* car : {static_cast<CPGameObject*>(player), static_cast<CPGameObject*>(second),
                                  static_cast<CPGameObject*>(first)})
            Place(*car, at);
        Place(*third, at - 1);
        Frame();
    }
    EXPECT_EQ(level->race.places, (std::array<std::int32_t, 3>{CPLevel::kPlayerPlace, 0, 1}));
    EXPECT_EQ(data.GetLapRecord("0").lapNumber, 2);
    Place(*third, at);
    Frame();
    EXPECT_EQ(level->race.places, (std::array<std::int32_t, 3>{CPLevel::kPlayerPlace, 0, 1}));
    EXPECT_EQ(data.GetLapRecord("2").lapNumber, 2);
    EXPECT_EQ(Sent("game_interface"), (std::vector<std::string>{"place(1st)", "show_message(finish!)"}));
}

TEST_F(RaceLapsTest, OpponentsOnlyTheFirstFiveAndNotTheOwnCar)
{
    std::vector<CountingCar*> cars;
    for (int i = 0; i < 7; ++i)
        cars.push_back(AddOpponent(i == 1 ? CPPlayer::kOwnCar : CPPlayer::kLightSide));
    level->InitRaceTrack();
    for (CountingCar* car : cars)
        Place(*car, 3);
    Frame();
    EXPECT_EQ(data.GetLapRecord("0").trackProgress, -1 + 3);
    EXPECT_EQ(level->race.opponentProgress[0], 3);
    EXPECT_EQ(level->race.opponentProgress[1], 0);
    EXPECT_EQ(level->race.opponentProgress[4], 3);
    EXPECT_EQ(level->race.opponentProgress[5], 0);
    EXPECT_EQ(data.lapRecords.count("1"), 0u);
    EXPECT_EQ(data.lapRecords.count("5"), 0u);
}

} // namespace
