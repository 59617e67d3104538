// The recorded playthrough scripts/play/crash.input on the real host: the
// player drives into the cars ahead and on into the barrier, and the knocks
// dent the car's body where they land, on the mesh the frame draws.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Render/RenderObject.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "platform/VectorMath.h"
#include "support/SampleHost.h"

namespace {

constexpr std::uint32_t kDented = 0x96FFFFFF; // white at alpha 150

class DentsPlay : public SampleHostTest {
  protected:
    void SetUp() override
    {
        GameHost::Options options = PlaythroughOptions("crash.input");
        options.autopilot = false; // the keys drive
        MakeHost(options);
    }

    static CPRenderObject* BodyOf(CPGameObject* car)
    {
        return car ? car->Parts().GetRenderObject().As<CPRenderObject>() : nullptr;
    }
};

int CountDented(const std::vector<CPMeshVertex>& vertices)
{
    int dented = 0;
    for (const CPMeshVertex& vertex : vertices)
        if (vertex.diffuse == kDented)
            ++dented;
    return dented;
}

// A face's normal lies along an axis; a dent turns it off the axis.
bool IsTurned(const Vector3& normal)
{
    const float largest = std::fmax(std::fabs(normal.x), std::fmax(std::fabs(normal.y), std::fabs(normal.z)));
    return largest < 0.9999f;
}

TEST_F(DentsPlay, AKnockDentsTheBodyWhereItLands)
{
    // On the grid, before any knock: every body is whole.
    ASSERT_TRUE(RunTo(70));
    CPLevel* level = GetCurrentLevel();
    ASSERT_NE(level, nullptr) << "no race";
    CPRenderObject* body = BodyOf(level->GetPlayer());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->IsDeformable());
    EXPECT_GT(body->GetDamageZones().size(), 20u) << "too few zones to dent where a knock lands";
    EXPECT_EQ(CountDented(body->GetVertices()), 0);

    // Into the cars ahead and the barrier.
    ASSERT_TRUE(RunTo(1900));
    const std::vector<CPMeshVertex>& vertices = body->GetVertices();
    const int dented = CountDented(vertices);
    EXPECT_GT(dented, 0) << "the crash left no dent";
    // A dent is where the knock was, not over the whole car.
    EXPECT_LT(dented, static_cast<int>(vertices.size()) / 2);
    // Its normals turned a little off their faces, and still of unit length.
    int turned = 0;
    for (const CPMeshVertex& vertex : vertices) {
        if (vertex.diffuse != kDented)
            continue;
        EXPECT_NEAR(Length(vertex.normal), 1.0f, 1e-4f);
        if (IsTurned(vertex.normal))
            ++turned;
    }
    EXPECT_GT(turned, 0) << "dented, but no normal turned";
    // The model's shared static mesh cannot show one car's dents.
    EXPECT_FALSE(body->IsDisabled());
    EXPECT_EQ(body->GetStaticMesh(), nullptr);

    // Backed off the wall, the car is drawn where it goes, and the copy
    // of its body that the frame draws shows the dents.
    ASSERT_TRUE(RunTo(2150));
    const std::vector<CPMeshVertex>& drawn = body->GetWorldVertices();
    EXPECT_GE(CountDented(drawn), dented);
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(Length(drawn.front().position - level->GetPlayer()->GetPosition()), 4.0f)
        << "the drawn body is not where the car is";
}

} // namespace
