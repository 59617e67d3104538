/*
 * Tests reading a car's description (XML) into a CPCar through the CarTest fixture. MakeCar builds
 * a car on m_owner from a text; its second argument, when true, lets the car tell the scripts its
 * parameters. JeepCommands returns what reached the scripts, and DestroyCar clears the owner so a
 * loop can make the next car on it. Cases run from a full description to defaults, the limits on
 * wheel attributes, the debug flag, script notices, elements at the top level, loading from a
 * pack, and missing or broken files.
 */
#include "CarTestWorld.h"
#include "core/PackFile.h"
#include "core/PackWriter.h"
#include "support/PackFixtures.h"

namespace {

// Sets every field read. The speed angle, camera fov_div, accel_front/accel_back and
// speed_front/speed_back reach the scripts rather than the getters, as 829 shows.
const char kFullDescription[] = R"(<car>
  <physics debug="true">
    <geometry><wheels count="6" x="0.2" y="0.4" length="1.2" radius="0.45" front_min_radius="0.1"
                      back_min_radius="0.15" width="0.3" fixed="Min"/></geometry>
    <params>
      <wheels spring1="120" spring2="130" damping="90"/>
      <speed max_front_speed="40" max_rear_speed="12" angle="30"/>
      <acceleration front="70" back="35" brake="60" accel_front="10.5" accel_back="4"
                    speed_front="1.25" speed_back="-0.5"/>
      <friction front="110" back="250" slide="0.8"/>
      <inertion yaw="0.3" pitch="0.2"/>
    </params>
  </physics>
  <camera fov_div="2"/>
  <render><shadow name="jeep_shadow.dds"/></render>
</car>)";

// A minimal car whose only element is wheels, with the given attributes.
std::string Wheels(const std::string& attributes)
{
    return "<car><physics><geometry><wheels " + attributes + "/></geometry></physics></car>";
}

} // namespace

TEST_F(CarTest, AFullDescriptionFillsEveryFieldAndTellsTheScripts)
{
    CPCar& car = MakeCar(kFullDescription, true);
    EXPECT_EQ(car.GetWheelCount(), 6);
    EXPECT_FLOAT_EQ(car.GetSensorInset(), 0.2f);
    EXPECT_FLOAT_EQ(car.GetSensorHeight(), 0.4f);
    EXPECT_FLOAT_EQ(car.GetSensorLength(), 1.2f);
    EXPECT_FLOAT_EQ(car.GetWheelRadius(), 0.45f);
    EXPECT_FLOAT_EQ(car.GetFrontMinRadius(), 0.1f);
    EXPECT_FLOAT_EQ(car.GetBackMinRadius(), 0.15f);
    EXPECT_FLOAT_EQ(car.GetWidth(), 0.3f);
    // fixed="Min" sets only the min flag; the cases at 871 show the word is matched without regard
    // to case.
    EXPECT_TRUE(car.IsFixedMin());
    EXPECT_FALSE(car.IsFixedMax());
    EXPECT_TRUE(car.IsDebug());
    EXPECT_FLOAT_EQ(car.GetSpringFront(), 120.0f);
    EXPECT_FLOAT_EQ(car.GetSpringRear(), 130.0f);
    EXPECT_FLOAT_EQ(car.GetDamping(), 90.0f);
    EXPECT_FLOAT_EQ(car.GetMaxFrontSpeed(), 40.0f);
    EXPECT_FLOAT_EQ(car.GetMaxRearSpeed(), 12.0f);
    EXPECT_FLOAT_EQ(car.GetAccelFront(), 70.0f);
    EXPECT_FLOAT_EQ(car.GetAccelBack(), 35.0f);
    EXPECT_FLOAT_EQ(car.GetBrake(), 60.0f);
    EXPECT_FLOAT_EQ(car.GetFrictionFront(), 110.0f);
    EXPECT_FLOAT_EQ(car.GetFrictionBack(), 250.0f);
    EXPECT_FLOAT_EQ(car.GetSlideFriction(), 0.8f);
    EXPECT_FLOAT_EQ(car.GetYawInertion(), 0.3f);
    EXPECT_FLOAT_EQ(car.GetPitchInertion(), 0.2f);
    EXPECT_EQ(car.GetShadowName(), "jeep_shadow.dds");
    // Both commands use two decimals. The order is angle, fov_div, accel_front, accel_back (30, 2,
    // 10.5, 4), then speed_front and speed_back (1.25, -0.5).
    EXPECT_EQ(JeepCommands(), (std::vector<std::string>{"set_car_params(30.00|2.00|10.50|4.00)",
                                                        "set_car_params2(1.25|-0.50)"}));
}

TEST_F(CarTest, AnEmptyDescriptionKeepsEveryDefaultAndTellsNoOne)
{
    CPCar& car = MakeCar("<car/>", true);
    EXPECT_EQ(car.GetWheelCount(), 4);
    EXPECT_FLOAT_EQ(car.GetSensorInset(), 0.0f);
    EXPECT_FLOAT_EQ(car.GetSensorHeight(), 0.0f);
    EXPECT_FLOAT_EQ(car.GetSensorLength(), 1.5f);
    EXPECT_FLOAT_EQ(car.GetWheelRadius(), 0.5f);
    EXPECT_FLOAT_EQ(car.GetFrontMinRadius(), 0.0f);
    EXPECT_FLOAT_EQ(car.GetBackMinRadius(), 0.0f);
    EXPECT_FALSE(car.IsFixedMin());
    EXPECT_FALSE(car.IsFixedMax());
    EXPECT_FALSE(car.IsDebug());
    EXPECT_FLOAT_EQ(car.GetSpringFront(), 140.0f);
    EXPECT_FLOAT_EQ(car.GetSpringRear(), 150.0f);
    EXPECT_FLOAT_EQ(car.GetDamping(), 150.0f);
    EXPECT_FLOAT_EQ(car.GetMaxFrontSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(car.GetMaxRearSpeed(), 15.0f);
    EXPECT_FLOAT_EQ(car.GetAccelFront(), 100.0f);
    EXPECT_FLOAT_EQ(car.GetAccelBack(), 100.0f);
    EXPECT_FLOAT_EQ(car.GetBrake(), 100.0f);
    EXPECT_FLOAT_EQ(car.GetFrictionFront(), 100.0f);
    EXPECT_FLOAT_EQ(car.GetFrictionBack(), 240.0f);
    EXPECT_FLOAT_EQ(car.GetSlideFriction(), 0.9f);
    EXPECT_FLOAT_EQ(car.GetYawInertion(), 0.0f);
    EXPECT_FLOAT_EQ(car.GetPitchInertion(), 0.1f);
    EXPECT_EQ(car.GetShadowName(), "");
    // Even for the player's car, a description without a speed angle sends nothing.
    EXPECT_TRUE(JeepCommands().empty());
}

TEST_F(CarTest, WheelAttributesAreReadAsTheirRulesSay)
{
    // Count is truncated (3.9 to 3) and clamped to 0..8, with out-of-range counts logged. A count
    // or radius that is not a number keeps its default, spaces around a radius are accepted, and a
    // radius beyond float range (1e400) keeps 0.5.
    struct Case {
        const char* attributes;
        int count;
        bool fixedMin;
        bool fixedMax;
        float radius;
    } cases[] = {
        {"fixed=\"MAX\"", 4, false, true, 0.5f},
        {"fixed=\"min\"", 4, true, false, 0.5f},
        {"fixed=\"both\"", 4, false, false, 0.5f},
        {"count=\"3.9\"", 3, false, false, 0.5f},
        {"count=\"12\"", 8, false, false, 0.5f},
        {"count=\"1e300\"", 8, false, false, 0.5f},
        {"count=\"-1e300\"", 0, false, false, 0.5f},
        {"count=\"-2\"", 0, false, false, 0.5f},
        {"count=\"two\" radius=\"0.5x\"", 4, false, false, 0.5f},
        {"radius=\" 0.75 \"", 4, false, false, 0.75f},
        {"radius=\"1e400\"", 4, false, false, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        CPCar& car = MakeCar(Wheels(c.attributes));
        EXPECT_EQ(car.GetWheelCount(), c.count);
        EXPECT_EQ(car.IsFixedMin(), c.fixedMin);
        EXPECT_EQ(car.IsFixedMax(), c.fixedMax);
        EXPECT_FLOAT_EQ(car.GetWheelRadius(), c.radius);
        // Each case starts from a fresh car on the same owner.
        DestroyCar(*m_owner);
    }
    EXPECT_TRUE(m_log.Contains("asks for 12 wheels"));
    // A count beyond every integer is told as it was written, not as the
    // garbage of an overflowed conversion.
    EXPECT_TRUE(m_log.Contains("asks for 1e+300 wheels"));
    EXPECT_TRUE(m_log.Contains("asks for -1e+300 wheels"));
}

TEST_F(CarTest, DebugIsOnlyTheExactWordTrue)
{
    // Only the exact lowercase word enables debug; other spellings, "1" and an empty value leave
    // it off.
    for (const char* value : {"True", "TRUE", "1", "yes", ""}) {
        SCOPED_TRACE(value);
        CPCar& car = MakeCar(std::string("<car><physics debug=\"") + value + "\"/></car>");
        EXPECT_FALSE(car.IsDebug());
        DestroyCar(*m_owner);
    }
}

TEST_F(CarTest, TheScriptsHearOnlyFromThePlayersCarWithASpeedAngle)
{
    struct Case {
        const char* what;
        const char* xml;
        bool notify;
        std::vector<std::string> commands;
    } cases[] = {
        {"an opponent", kFullDescription, false, {}},
        {"no angle",
         "<car><physics><params><speed max_front_speed=\"40\"/>"
         "<acceleration accel_front=\"10.5\"/></params></physics><camera fov_div=\"2\"/></car>",
         true,
         {}},
        {"an angle that is no number",
         "<car><physics><params><speed angle=\"wide\"/></params></physics></car>",
         true,
         {}},
        // What the description leaves out goes as 0.
        {"an angle alone",
         "<car><physics><params><speed angle=\"12.345\"/></params></physics></car>",
         true,
         {"set_car_params(12.35|0.00|0.00|0.00)", "set_car_params2(0.00|0.00)"}},
    };
    // An opponent stays silent even with the full description. For the player, a missing or
    // non-numeric angle sends nothing; an angle alone sends 0 for the rest and is rounded, 12.345
    // to 12.35.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCar(c.xml, c.notify);
        EXPECT_EQ(JeepCommands(), c.commands);
        DestroyCar(*m_owner);
    }
}

TEST_F(CarTest, ElementsMayStandAtTheTopOfTheDocument)
{
    // With no car element as the root, physics and render are still read.
    CPCar& car = MakeCar("<physics><params><friction slide=\"0.5\"/></params></physics>"
                         "<render><shadow name=\"s.dds\"/></render>");
    EXPECT_FLOAT_EQ(car.GetSlideFriction(), 0.5f);
    EXPECT_EQ(car.GetShadowName(), "s.dds");
}

TEST_F(CarTest, ANamedDescriptionIsReadFromAPackWhenTheCarIsMade)
{
    // The pack list is cleared before and after, so no other test sees cars.pak.
    GetPackFileList().Clear();
    const std::string xml = "<car><physics><params><acceleration front=\"55\"/></params></physics></car>";
    ASSERT_TRUE(WriteTextPack("cars.pak", {{"Data\\Descriptions\\Jeep.xml", xml}}));
    ASSERT_EQ(GetPackFileList().AddPack("cars.pak"), S_OK);
    // The name differs in case from the packed "Jeep.xml" and carries no folder, yet the car finds
    // it under Data\Descriptions.
    m_owner->Data().SetDescriptionFile("JEEP.XML");
    ASSERT_TRUE(m_world.AddLevelObject(CPObjectPtr(m_owner), 1, 1));
    // false: this car tells the scripts nothing.
    EXPECT_TRUE(CreateCar(CPObjectPtr(m_owner), false));
    EXPECT_FLOAT_EQ(m_owner->GetPhysicsObject().As<CPCar>()->GetAccelFront(), 55.0f);
    GetPackFileList().Clear();
}

TEST_F(CarTest, AMissingOrBrokenDescriptionIsLoggedAndTheCarKeepsItsDefaults)
{
    // params is never closed, so the text is not well-formed.
    m_folder.Write("Data/Descriptions/broken.xml", std::string("<car><physics><params></car>"));
    // The three failures: no such file, a malformed file, and no file named at all.
    for (const char* file : {"missing.xml", "broken.xml", ""}) {
        SCOPED_TRACE(file);
        m_owner->Data().SetDescriptionFile(file);
        // The cached description is cleared so each case loads its file afresh.
        m_owner->Data().GetDescription().Clear();
        // The owner joins the world only while it has no rigid body, so it is not added again on
        // later rounds.
        if (!m_owner->Parts().GetPhysicData()->GetRigidBody()) {
            ASSERT_TRUE(m_world.AddLevelObject(CPObjectPtr(m_owner), 1, 1));
        }
        // CreateCar reports failure yet still leaves a car on the owner, built from defaults.
        EXPECT_FALSE(CreateCar(CPObjectPtr(m_owner), true));
        CPCar* car = m_owner->GetPhysicsObject().As<CPCar>();
        ASSERT_NE(car, nullptr);
        EXPECT_FLOAT_EQ(car->GetAccelFront(), 100.0f);
        EXPECT_EQ(car->GetWheelCount(), 4);
        EXPECT_NE(car->GetWheel(3).sensor, nullptr) << "the car still drives on its defaults";
        DestroyCar(*m_owner);
    }
    EXPECT_TRUE(m_log.Contains("PLAYER has no description"));
    EXPECT_TRUE(m_log.Contains("not well-formed XML"));
    // Although these cars may tell the scripts, a failed description sends nothing.
    EXPECT_TRUE(JeepCommands().empty());
}
