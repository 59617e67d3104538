// The player's guns and the rivals' health bars in the sample race, played
// through the real host on a copy of the sample data: the cars' searches
// that the scripts hand to NearestInSights and NearestInReach pick, frame
// by frame, what the same searches written out in the script with
// GetPosition pick, to the last bit.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "support/LuaGlobals.h"
#include "support/SampleHost.h"

#include "app/GameHost.h"
#include "core/ObjectRegistry.h"
#include "core/Singletons.h"
#include "script/ScriptHost.h"

namespace {

// Put in front of the sample's start script, so that the script takes the
// checking function for NearestInSights when it looks the name up. The
// plain search is the loop the script ran before NearestInSights did it.
const char* const kCheck = R"lua(
local nearest, getPosition, sqrt = NearestInSights, GetPosition, math.sqrt
test_calls, test_picks, test_cars, test_differ = 0, 0, 0, 0
NearestInSights = function(x, y, dx, dy, reach, sights, objects, count)
    local best, far = reach, 4 * reach * reach
    local pd, px, py, pz, pick
    for slot = 1, count do
        local car = objects[slot]
        if car then
            test_cars = test_cars + 1
            local cx, cy, cz = getPosition(car)
            local ox, oy = cx - x, cy - y
            local along = ox * dx + oy * dy
            if along > 0 then
                local square = ox * ox + oy * oy
                if square < far then
                    local distance = sqrt(square)
                    if distance > 0 and distance < best and along / distance >= sights then
                        best, pd, px, py, pz, pick = distance, distance, cx, cy, cz, car
                        far = 4 * best * best
                    end
                end
            end
        end
    end
    local d, cx, cy, cz, car = nearest(x, y, dx, dy, reach, sights, objects, count)
    test_calls = test_calls + 1
    if pd then
        test_picks = test_picks + 1
    end
    if d ~= pd or cx ~= px or cy ~= py or cz ~= pz or car ~= pick then
        test_differ = test_differ + 1
        test_first_differ = test_first_differ or string.format("%s %s / %s %s", tostring(d), tostring(car),
            tostring(pd), tostring(pick))
    end
    return d, cx, cy, cz, car
end
)lua";

// The same for NearestInReach: the rival bars' loop before the search was
// handed over, the nearest first and of two as near the first slot.
const char* const kCheckReach = R"lua(
local nearest, getPosition, sqrt = NearestInReach, GetPosition, math.sqrt
test_calls, test_picks, test_differ = 0, 0, 0
NearestInReach = function(x, y, reach, objects, count, most)
    local picks, distances = {}, {}
    for slot = 1, count do
        local car = objects[slot]
        if car then
            local cx, cy = getPosition(car)
            local dx, dy = cx - x, cy - y
            local distance = sqrt(dx * dx + dy * dy)
            if distance <= reach then
                for k = 1, most do
                    if not picks[k] or distance < distances[k] then
                        table.insert(picks, k, slot)
                        table.insert(distances, k, distance)
                        picks[most + 1], distances[most + 1] = nil, nil
                        break
                    end
                end
            end
        end
    end
    local got = { nearest(x, y, reach, objects, count, most) }
    test_calls = test_calls + 1
    if #picks > 0 then
        test_picks = test_picks + 1
    end
    local same = #got == #picks
    for k = 1, #picks do
        same = same and got[k] == picks[k]
    end
    if not same then
        test_differ = test_differ + 1
        test_first_differ = test_first_differ or (table.concat(got, ",") .. " / " .. table.concat(picks, ","))
    end
    return unpack(got)
end
)lua";

class SampleAim : public SampleHostTest {
  protected:
    double Global(const char* name) { return GlobalNumber(host->GetScriptHost().GetState(), name); }
    // Puts the check in front of the sample's start script, so that the
    // scripts take the checking function when they look the name up.
    void PrependToStartScript(const char* check)
    {
        const std::string script = data.Path("Data/Scripts/main.lua");
        std::stringstream original;
        original << std::ifstream(script).rdbuf();
        ASSERT_FALSE(original.str().empty());
        std::ofstream(script, std::ios::trunc) << check << original.str();
    }
    std::string GlobalText(const char* name) { return ::GlobalText(host->GetScriptHost().GetState(), name); }

    // The race's first minute and a half with the check ahead of the
    // scripts: the field leaves the grid together and the player's car
    // catches the cars ahead.
    bool RaceWithCheck(const char* check)
    {
        PrependToStartScript(check);
        GameHost::Options options = FrameOptions();
        options.seed = 5;
        MakeHost(options);
        // The main menu's Start, as its button sends it.
        GetObjectRegistry()->SendCommandByName("gamemenu", "button", "start");
        return Frames(5400);
    }
};

TEST_F(SampleAim, TheCarsSearchPicksWhatTheScriptsOwnLoopPicks)
{
    ASSERT_TRUE(RaceWithCheck(kCheck));
    EXPECT_EQ(Global("test_differ"), 0) << GlobalText("test_first_differ");
    // Searched in (nearly) every frame of the race, through all seven cars,
    // and often with a car in the sights.
    EXPECT_GT(Global("test_calls"), 5000);
    EXPECT_GT(Global("test_cars"), 7 * 5000);
    EXPECT_GT(Global("test_picks"), 300);
}

TEST_F(SampleAim, TheBarsSearchPicksWhatTheScriptsOwnLoopPicks)
{
    ASSERT_TRUE(RaceWithCheck(kCheckReach));
    EXPECT_EQ(Global("test_differ"), 0) << GlobalText("test_first_differ");
    // Searched in every frame of the race, often with cars near.
    EXPECT_GT(Global("test_calls"), 5000);
    EXPECT_GT(Global("test_picks"), 1000);
}

} // namespace
