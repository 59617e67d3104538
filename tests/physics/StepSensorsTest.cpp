// The sensors' step: segments cast against the terrain and the paired
// bodies' geometries, one at a time and four alike at a time.

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

#include "SteppingTestWorld.h"
#include "physics/PhysicsMath.h"

using namespace phtest;

TEST(StepSensors, LineSensorsReportDepthNormalAndPoint)
{
    Ground ground(20, 2, 10.0f);
    SteppingWorld world(&ground, false);
    world.Wall(V(2, 2, 1), V(5, 0, 0.5f)); // top face at z = 1
    struct Case {
        const char* what;
        Vector4 at;
        float depth;
        Vector4 normal;
        Vector4 point;
    };
    const float a = 10.0f * 3.14159265f / 180.0f;
    const Case cases[] = {
        {"over the sloped ground", V(-3, 0, 1.5f), 0.5f, V(0, -std::sin(a), std::cos(a)), V(-3, 0, 0)},
        {"over the box", V(5, 0, 2.5f), 0.5f, V(0, 0, 1), V(5, 0, 1)},
        {"too high", V(-3, 0, 5), 0.0f, V(0, 0, 0), V(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhRigidBody* probe = world.simulator->CreateRigidBody();
        probe->SetUserData(&world);
        PhSensor* sensor = probe->AddSensor();
        sensor->SetLineSensor(V(0, 0, 0), V(0, 0, -2));
        probe->UpdateBoundingInfo();
        probe->SetPos(c.at);
        world.simulator->Step(0.01f);
        EXPECT_NEAR(sensor->GetDetectDepth(), c.depth, 1e-3f);
        EXPECT_VEC3_NEAR(sensor->GetDetectNormal(), c.normal.x, c.normal.y, c.normal.z, 1e-3f);
        EXPECT_VEC3_NEAR(sensor->GetDetectContactPoint(), c.point.x, c.point.y, c.point.z, 1e-3f);
        probe->SetActive(0, 0);
    }
}

TEST(StepSensors, EachSensorOfABodyReportsItsOwnSegmentAmongOtherBodiesSensors)
{
    // The sensors of one body are cast together, and the next body's right
    // after them in the same step: each must see only what its own segment
    // meets.
    Ground ground(20, 2, 10.0f);
    SteppingWorld world(&ground, false);
    world.Wall(V(2, 2, 1), V(5, 0, 0.5f)); // top face at z = 1
    const float a = 10.0f * 3.14159265f / 180.0f;
    struct Expected {
        const char* what;
        float depth;
        Vector4 normal;
        Vector4 point;
    };
    auto probe = [&]() {
        PhRigidBody* body = world.simulator->CreateRigidBody();
        body->SetUserData(&world);
        return body;
    };
    auto sensor = [](PhRigidBody* body, const Vector4& start, const Vector4& direction) {
        PhSensor* added = body->AddSensor();
        added->SetLineSensor(start, direction);
        return added;
    };
    // The first body is paired with nothing, the second with the box.
    PhRigidBody* first = probe();
    PhSensor* overGround = sensor(first, V(-3, 0, 0), V(0, 0, -2));
    PhSensor* withoutLength = sensor(first, V(1, 0, 0), V(0, 0, 0));
    PhSensor* tooHigh = sensor(first, V(-3, 0, 4), V(0, 0, -2));
    PhRigidBody* second = probe();
    PhSensor* overBox = sensor(second, V(0, 0, 0), V(0, 0, -2));
    PhSensor* deeperInBox = sensor(second, V(0.5f, 0, -0.5f), V(0, 0, -2));
    first->UpdateBoundingInfo();
    first->SetPos(V(0, 0, 1.5f));
    second->UpdateBoundingInfo();
    second->SetPos(V(5, 0, 2.5f));
    world.simulator->Step(0.01f);

    const std::pair<PhSensor*, Expected> cases[] = {
        {overGround, {"over the sloped ground", 0.5f, V(0, -std::sin(a), std::cos(a)), V(-3, 0, 0)}},
        {withoutLength, {"without length", 0.0f, V(0, 0, 0), V(0, 0, 0)}},
        {tooHigh, {"too high", 0.0f, V(0, 0, 0), V(0, 0, 0)}},
        {overBox, {"the next body's, over the box", 0.5f, V(0, 0, 1), V(5, 0, 1)}},
        {deeperInBox, {"the next body's, lower over the box", 1.0f, V(0, 0, 1), V(5.5f, 0, 1)}},
    };
    for (const auto& [probed, c] : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(probed->GetDetectDepth(), c.depth, 2e-3f);
        EXPECT_VEC3_NEAR(probed->GetDetectNormal(), c.normal.x, c.normal.y, c.normal.z, 1e-3f);
        EXPECT_VEC3_NEAR(probed->GetDetectContactPoint(), c.point.x, c.point.y, c.point.z, 2e-3f);
    }
}

TEST(StepSensors, SensorsThatRunAlikeDetectWhatEachDetectsAmongSensorsThatDoNot)
{
    // A car's wheel sensors all run the same way, and the step shares each
    // triangle's facing among them; with one sensor running another way the
    // body's sensors are cast one by one. Over seams and corners of a
    // sloped grid, turned any way, the wheels must detect the same.
    Ground ground(20, 10, 10.0f);
    SteppingWorld world(&ground, false);
    const Vector4 wheels[] = {V(1.0f, -1.5f, 0.3f), V(-1.0f, -1.5f, 0.3f), V(1.0f, 1.5f, 0.3f),
                              V(-1.0f, 1.5f, 0.3f), V(0.0f, 0.0f, 0.3f)};
    const Vector4 down = V(0, 0, -1.5f);
    auto probe = [&](bool withOddSensor) {
        PhRigidBody* body = world.simulator->CreateRigidBody();
        body->SetUserData(&world);
        std::vector<PhSensor*> sensors;
        for (const Vector4& at : wheels) {
            sensors.push_back(body->AddSensor());
            sensors.back()->SetLineSensor(at, down);
        }
        if (withOddSensor)
            body->AddSensor()->SetLineSensor(V(0, 0, 0), V(0.7f, 0.2f, -1.0f));
        body->UpdateBoundingInfo();
        return std::make_pair(body, sensors);
    };
    const auto alike = probe(false);
    const auto oneByOne = probe(true);
    int hits = 0;
    for (int k = 0; k < 60; ++k) {
        // Places on the grid's seams (every 2 units), between them and at
        // their crossings, at heights from touching to out of reach.
        const float x = -6.0f + 0.5f * static_cast<float>(k % 13);
        const float y = -6.0f + 0.25f * static_cast<float>(k % 29);
        const float z = y * std::tan(10.0f * 3.14159265f / 180.0f) + 0.4f + 0.1f * static_cast<float>(k % 7);
        const float yaw = 0.37f * static_cast<float>(k), roll = 0.05f * static_cast<float>(k % 5 - 2);
        const Quaternion turn =
            phmath::QuatMul(Quaternion{std::sin(0.5f * roll), 0, 0, std::cos(0.5f * roll)},
                            Quaternion{0, 0, std::sin(0.5f * yaw), std::cos(0.5f * yaw)});
        for (PhRigidBody* body : {alike.first, oneByOne.first}) {
            body->SetRotation(turn);
            body->SetPos(V(x, y, z));
            body->SetVelocity(V(0, 0, 0));
            body->SetAngularMomentum(V(0, 0, 0));
        }
        world.simulator->Step(0.01f);
        for (std::size_t i = 0; i < alike.second.size(); ++i) {
            const PhSensor& a = *alike.second[i];
            const PhSensor& b = *oneByOne.second[i];
            SCOPED_TRACE("place " + std::to_string(k) + ", sensor " + std::to_string(i));
            EXPECT_EQ(std::memcmp(&a.detectDepth, &b.detectDepth, sizeof a.detectDepth), 0);
            EXPECT_EQ(std::memcmp(&a.detectNormal, &b.detectNormal, sizeof a.detectNormal), 0);
            EXPECT_EQ(std::memcmp(&a.detectContactPoint, &b.detectContactPoint, sizeof a.detectContactPoint),
                      0);
            hits += a.detectDepth > 0.0f;
        }
    }
    // Most of the places put the wheels on the ground, some out of reach.
    EXPECT_GT(hits, 100);
    EXPECT_LT(hits, 300);
}

TEST(StepSensors, SensorsThatRunAlikeDetectAloneWhatTheyDetectTogetherOnEdgesAndCorners)
{
    // The sensors that run alike are cast four at a time, one to a lane.
    // Each must detect what it detects when the body's sensors are cast one
    // by one: on a bumpy grid, where the triangles meeting at an edge or a
    // corner face different ways, a segment straight through a corner or
    // along an edge shows which triangle won a tie, a segment beyond the
    // ground misses in its lane alone, and five or nine sensors leave
    // lanes without a segment.
    Ground ground(20, 10);
    for (std::size_t k = 0; k < ground.vertices.size(); ++k)
        ground.vertices[k].z = (k % 2 == 0 ? 0.25f : 0.0f) + (k % 3 == 0 ? 0.125f : 0.0f);
    struct Case {
        const char* name;
        std::vector<Vector4> starts; // in the body, which stands at (0, 0, 1)
        Vector4 direction;
        int hits; // of the alike sensors, the ones that detect the ground
    };
    const Vector4 down = V(0, 0, -1.5f);
    const Case cases[] = {
        {"through corners", {V(2, 2, 0), V(-2, 2, 0), V(2, -2, 0), V(-2, -2, 0)}, down, 4},
        {"along diagonals", {V(1, 1, 0), V(-1, -1, 0), V(3, 3, 0), V(-3, -3, 0)}, down, 4},
        {"along seams", {V(1, 0, 0), V(0, 1, 0), V(-1, 2, 0), V(2, -1, 0)}, down, 4},
        {"one beyond the ground", {V(9, 0, 0), V(-9, 0, 0), V(10.5f, 0, 0), V(0, 9, 0)}, down, 3},
        {"from a corner", {V(0, 0, -0.625f), V(2, 0, -0.625f), V(4, 0, -0.625f), V(6, 0, -0.625f)}, down, 4},
        {"reaching a corner", {V(0, 0, 0.875f), V(2, 0, 0.875f), V(4, 0, 0.875f), V(6, 0, 0.875f)}, down, 0},
        {"five", {V(2, 2, 0), V(-2, 2, 0), V(2, -2, 0), V(-2, -2, 0), V(0, 0, 0)}, down, 5},
        {"nine slanting",
         {V(0, 0, 0), V(2, 0, 0), V(4, 0, 0), V(0, 2, 0), V(2, 2, 0), V(4, 2, 0), V(0, 4, 0), V(2, 4, 0),
          V(11, 4, 0)},
         V(0.5f, 0.5f, -1.5f),
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppingWorld world(&ground, false);
        auto probe = [&](bool withOddSensor) {
            PhRigidBody* body = world.simulator->CreateRigidBody();
            body->SetUserData(&world);
            std::vector<PhSensor*> sensors;
            for (const Vector4& at : c.starts) {
                sensors.push_back(body->AddSensor());
                sensors.back()->SetLineSensor(at, c.direction);
            }
            if (withOddSensor)
                body->AddSensor()->SetLineSensor(V(0, 0, 0), V(0.7f, 0.2f, -1.0f));
            body->UpdateBoundingInfo();
            body->SetPos(V(0, 0, 1));
            return std::make_pair(body, sensors);
        };
        const auto alike = probe(false);
        const auto oneByOne = probe(true);
        world.simulator->Step(0.01f);
        int hits = 0;
        for (std::size_t i = 0; i < alike.second.size(); ++i) {
            const PhSensor& a = *alike.second[i];
            const PhSensor& b = *oneByOne.second[i];
            SCOPED_TRACE("sensor " + std::to_string(i));
            EXPECT_EQ(std::memcmp(&a.detectDepth, &b.detectDepth, sizeof a.detectDepth), 0);
            EXPECT_EQ(std::memcmp(&a.detectNormal, &b.detectNormal, sizeof a.detectNormal), 0);
            EXPECT_EQ(std::memcmp(&a.detectContactPoint, &b.detectContactPoint, sizeof a.detectContactPoint),
                      0);
            hits += a.detectDepth > 0.0f;
        }
        EXPECT_EQ(hits, c.hits);
    }
}
