#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Render/ImpactReach.h"
#include "Render/RenderObject.h"
#include "Render/ZoneIndex.h"
#include "core/GameObject.h"
#include "platform/Math.h"
#include "platform/MatrixMath.h"
#include "platform/QuaternionMath.h"

namespace {

constexpr float kReach = 1.7f; // as far as an impact reaches its zones

std::vector<CPDamageZone> CarZones(std::mt19937& random, int count)
{
    // A car's body: zones of 0.3 cubes and wider flat ones, over a box
    // two metres wide, four and a half long and one and a half high.
    std::uniform_real_distribution<float> x(-1.0f, 1.0f), y(-2.25f, 2.25f), z(0.0f, 1.5f);
    std::uniform_real_distribution<float> size(0.0005f, 0.6f);
    std::vector<CPDamageZone> zones(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const bool cube = i % 3 != 0;
        const Vector3 half =
            cube ? Vector3{0.3f, 0.3f, 0.3f} : Vector3{size(random), size(random), size(random)};
        zones[i].box = CPBoundingBox({x(random), y(random), z(random)}, half);
    }
    return zones;
}

// Where a car stands: turned any way, mostly upright, far out on the track.
Matrix4 CarPlace(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const bool upright = random() % 4 != 0;
    const float tilt = upright ? 0.1f : 3.2f;
    return RotationMatrixYawPitchRoll(3.2f * unit(random), tilt * unit(random), tilt * unit(random)) *
           TranslationMatrix(600.0f * unit(random), 600.0f * unit(random), 20.0f * unit(random));
}

// The zones as ApplyImpact places them for the filter.
void Place(std::vector<CPDamageZone>& zones, const Matrix4& world)
{
    for (CPDamageZone& zone : zones) {
        zone.box.worldMatrix = zone.box.localMatrix * world;
        zone.box.Transform();
    }
}

} // namespace

// The index stands in front of ImpactMayReach for every zone of every
// impact, so it must never leave out a zone that filter lets through
// (whatever the exact test behind it then makes of the ray), for contact
// points on and around the car, rays aimed at the car or along its axes,
// and cars turned any way.
TEST(ZoneIndex, ListsEveryZoneTheReachFilterLetsThrough)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int through = 0, near = 0, tested = 0;
    for (int car = 0; car < 60; ++car) {
        std::vector<CPDamageZone> zones = CarZones(random, 150);
        CPZoneIndex index;
        index.Build(zones);
        const Matrix4 world = CarPlace(random);
        Place(zones, world);
        const Vector3 position{world.m[3][0], world.m[3][1], world.m[3][2]};
        for (int r = 0; r < 300; ++r) {
            const Vector3 local{1.6f * unit(random), 3.0f * unit(random), 0.9f + 1.1f * unit(random)};
            const Vector3 point = TransformPoint(local, world);
            Vector3 direction = position - point; // towards the car, as a contact pushes
            switch (r % 4) {
            case 1: // along a world axis
                direction = Vector3{0, 0, 0};
                (r % 3 == 0 ? direction.x : r % 3 == 1 ? direction.y : direction.z) = unit(random);
                break;
            case 2: // none: only the zones the point lies in
                direction = Vector3{0, 0, 0};
                break;
            case 3: // any way
                direction = Vector3{unit(random), unit(random), unit(random)};
                break;
            default:
                break;
            }
            const float length = Length(direction);
            if (length > 0.0f)
                direction = direction * (1.0f / length);
            const std::vector<std::uint32_t>* listed = index.Near(world, point, direction, kReach);
            ASSERT_NE(listed, nullptr);
            for (std::size_t i = 0; i < zones.size(); ++i) {
                if (!ImpactMayReach(zones[i].box, point, direction, kReach))
                    continue;
                ++through;
                EXPECT_NE(std::find(listed->begin(), listed->end(), i), listed->end())
                    << "car " << car << " ray " << r << " zone " << i;
            }
            EXPECT_TRUE(std::is_sorted(listed->begin(), listed->end()));
            near += static_cast<int>(listed->size());
            tested += static_cast<int>(zones.size());
        }
    }
    // The filter let many through, and the index still left out nearly
    // every zone, or the check proves little.
    EXPECT_GT(through, 10000);
    EXPECT_LT(near, tested / 20);
}

TEST(ZoneIndex, LeavesOutFinishedZonesAndAnswersOnlyWhatItCan)
{
    std::vector<CPDamageZone> zones(3);
    zones[0].box = CPBoundingBox({0, 0, 0}, {0.3f, 0.3f, 0.3f});
    zones[1].box = CPBoundingBox({0.5f, 0, 0}, {0.3f, 0.3f, 0.3f});
    zones[2].box = CPBoundingBox({5, 0, 0}, {0.3f, 0.3f, 0.3f});
    CPZoneIndex index;
    index.Build(zones);
    const Matrix4 world = TranslationMatrix(100, 0, 0);
    const auto listed = [&](const Vector3& point, const Vector3& direction) {
        const std::vector<std::uint32_t>* near = index.Near(world, point, direction, kReach);
        return near ? *near : std::vector<std::uint32_t>{99};
    };
    EXPECT_EQ(listed({99, 0, 0}, {1, 0, 0}), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(listed({99, 0, 0}, {-1, 0, 0}), (std::vector<std::uint32_t>{}));
    EXPECT_EQ(listed({105, 0, 0}, {0, 0, 0}), (std::vector<std::uint32_t>{2}));
    zones[1].damage = 1.0f;
    EXPECT_EQ(listed({99, 0, 0}, {1, 0, 0}), (std::vector<std::uint32_t>{0}));

    // What it cannot answer for, the caller tests zone by zone.
    EXPECT_EQ(index.Near(ScalingMatrix(2, 2, 2) * world, {99, 0, 0}, {1, 0, 0}, kReach), nullptr);
    EXPECT_EQ(index.Near(world, {NAN, 0, 0}, {1, 0, 0}, kReach), nullptr);
    zones[2].box.localMatrix = TranslationMatrix(0, 1, 0);
    index.Build(zones);
    EXPECT_EQ(index.Near(world, {99, 0, 0}, {1, 0, 0}, kReach), nullptr);
    EXPECT_TRUE(index.IsFor(zones));
    zones.emplace_back();
    EXPECT_FALSE(index.IsFor(zones));
}

// An impact on a turned, moved body dents what testing every zone dents:
// the same zones, with the same damage.
TEST(ZoneIndex, ImpactsDentWhatTestingEveryZoneDents)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Vertices spread over a car's body make its zones.
    CPGameObject owner("car");
    CPRenderObject body(&owner);
    for (int i = 0; i < 400; ++i) {
        CPMeshVertex vertex;
        vertex.position = {unit(random), 2.25f * unit(random), 0.75f + 0.75f * unit(random)};
        vertex.normal = {0, 0, 1};
        body.GetVertices().push_back(vertex);
    }
    body.PrepareDeformation();
    std::vector<CPDamageZone> reference = body.GetDamageZones();
    ASSERT_GT(reference.size(), 40u);
    int dents = 0;
    for (int car = 0; car < 20; ++car) {
        const Matrix4 world = CarPlace(random);
        owner.SetRotation(QuaternionFromMatrix(world));
        owner.SetPosition({world.m[3][0], world.m[3][1], world.m[3][2]});
        owner.UpdateBounds();
        const Matrix4& placed = owner.Placement().GetWorldMatrix();
        const Vector3 position{placed.m[3][0], placed.m[3][1], placed.m[3][2]};
        for (int r = 0; r < 50; ++r) {
            const Vector3 point =
                TransformPoint({1.4f * unit(random), 2.6f * unit(random), 0.75f + unit(random)}, placed);
            const Vector3 direction = Normalize(position - point);
            body.ApplyImpact(point, direction, 0.3f);
            for (CPDamageZone& zone : reference) {
                if (zone.IsFinished())
                    continue;
                zone.box.worldMatrix = zone.box.localMatrix * placed;
                zone.box.Transform();
                float reach = kReach;
                Plane face;
                if (ImpactMayReach(zone.box, point, direction, kReach) &&
                    zone.box.IntersectRay(point, direction, reach, face)) {
                    zone.damage += 0.3f;
                    ++dents;
                }
            }
        }
    }
    ASSERT_EQ(body.GetDamageZones().size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
        EXPECT_EQ(body.GetDamageZones()[i].damage, reference[i].damage) << "zone " << i;
    EXPECT_GT(dents, 200);
}
