/*
 * Tests how a player's car lays its shadow, runs its respawn fade, creates its shadow, ejects
 * cartridge cases, steps its weapon and pushes its owner's body. ShadowTest builds on CarRaceTest.
 * It gives the renderer one ground triangle, hangs a shadow object with a render quad on the
 * player, and marks that triangle as the ground the car stands on. A laid shadow therefore shows
 * as three vertices in the quad. The last three tests use CarRaceTest directly.
 */
#include <cmath>

#include "CarStateTestWorld.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderObject.h"
#include "Render/TerrainMesh.h"
#include "platform/Math.h"

namespace {

// One ground triangle under the car, 4 units on each side.
class GroundTriangle : public CPTerrainMesh {
  public:
    std::int32_t GetVertexCount() const override { return 3; }
    // Valid indices are 0 to 2 only; the triangle spans x and y from -4 to 4 at z = 0, under the
    // car at the origin.
    Vector3 GetVertex(std::int32_t index) const override
    {
        const Vector3 v[] = {{-4, -4, 0}, {4, -4, 0}, {-4, 4, 0}};
        return v[index];
    }
    std::int32_t GetTriangleCount() const override { return 1; }
    bool GetTriangle(std::int32_t index, std::int32_t vertices[3]) const override
    {
        // Only triangle 0 exists; any other index reports false and leaves the vertex array
        // untouched.
        if (index != 0)
            return false;
        vertices[0] = 0;
        vertices[1] = 1;
        vertices[2] = 2;
        return true;
    }
};

class ShadowTest : public CarRaceTest {
  protected:
    void SetUp() override
    {
        CarRaceTest::SetUp();
        // The renderer keeps a pointer to m_ground, so TearDown unsets it before the fixture
        // member goes away.
        m_render.SetTerrainMesh(&m_ground);
        auto* shadow = new CPGameObject("shadow");
        shadow->SetBoundingBox(CPBoundingBox({}, {1.0f, 2.0f, 0.1f}));
        // m_quad stays a raw pointer only for reading the laid vertices; the shadow object holds
        // it as its mesh and the player holds the shadow.
        m_quad = new CPRenderObject(shadow);
        shadow->Parts().SetRenderObject(m_quad, CPGameObject::kMeshObject);
        m_player->shadow = CPObjectPtr(shadow);
        CPPhysicData* data = m_player->Parts().GetPhysicData();
        // Marks triangle 0 as the one the car touches, so the shadow has ground to be laid on.
        data->GetTerrainTriangles()[0] = 0;
        data->SetTerrainTriangleCount(1);
    }
    void TearDown() override
    {
        // The player deletes its shadow.
        m_render.SetTerrainMesh(nullptr);
        CarRaceTest::TearDown();
    }

    // A camera at the eye looking at the target.
    void Look(const Vector3& eye, const Vector3& target)
    {
        m_camera.Eye() = eye;
        m_camera.Target() = target;
        m_camera.Up() = Vector3{0, 0, 1};
        m_camera.FieldOfView() = 1.0f;
        m_camera.NearPlane() = 1.0f;
        m_camera.FarPlane() = 1000.0f;
        // Both flags are set so that Update recomputes view and projection from the values just
        // written.
        m_camera.SetViewChanged();
        m_camera.SetProjectionChanged();
        m_camera.Update();
    }

    GroundTriangle m_ground;
    CPRenderObject* m_quad = nullptr;
    CPPerspectiveCamera m_camera;
};

TEST_F(ShadowTest, TheShadowIsLaidOnlyUnderACarInSightWithinAHundredUnits)
{
    // The 99 and 101 unit cases bracket the hundred-unit limit; the looking-away case keeps the
    // distance of the first case but turns the car out of view.
    const struct {
        const char* what;
        Vector3 eye;
        Vector3 target;
        bool laid;
    } cases[] = {
        {"near and in sight", {0, 20, 5}, {0, 0, 0}, true},
        {"99 units off", {0, 99, 0}, {0, 0, 0}, true},
        {"101 units off", {0, 101, 0}, {0, 0, 0}, false},
        {"looking away", {0, 20, 5}, {0, 40, 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared first, so the count reflects only this draw: 3 when laid, 0 when not.
        m_quad->GetVertices().clear();
        Look(c.eye, c.target);
        m_player->DrawShadow(&m_camera);
        EXPECT_EQ(m_quad->GetVertices().size(), c.laid ? 3u : 0u);
        // Told the camera's answer for the car's box, as the race does for
        // an opponent it has just drawn, the car lays the same shadow.
        m_quad->GetVertices().clear();
        const AxisBox& box = m_player->Placement().GetOwnBox();
        // Both paths must agree, so the visibility the camera reports for the car's own box gives
        // the same result as DrawShadow's own check.
        m_player->DrawShadowAsSeen(&m_camera, m_camera.IsBoxVisible(box.minimum, box.maximum));
        EXPECT_EQ(m_quad->GetVertices().size(), c.laid ? 3u : 0u);
    }
    // Without a camera nothing is laid, and nothing breaks.
    m_quad->GetVertices().clear();
    m_player->DrawShadow(nullptr);
    EXPECT_TRUE(m_quad->GetVertices().empty());
}

TEST_F(ShadowTest, DrawingTheShadowRunsTheRespawnFade)
{
    // The respawn fade is set up here for a human player's car.
    m_player->humanPlayer = true;
    m_player->StartRespawnFade();
    SetFrameTime(0.05f);
    m_player->DrawShadow(nullptr);
    // (0.1 - 0.05) * 10 of the full fade.
    EXPECT_NEAR(m_render.GetFade(), 0.5f * static_cast<float>(m_render.GetFadeMaximum()), 1e-3f);
    // Frame time is fixture state, so it is reset for the tests that follow.
    SetFrameTime(0.0f);
}

TEST_F(ShadowTest, CreatingTheShadowClearsTheWreckAndLogsAMissingShadowObject)
{
    m_player->wrecked = true;
    m_player->combatFlag = true;
    // No shadow object can be loaded here, so the shadow stays empty and the log names the missing
    // file.
    m_player->CreateShadow();
    EXPECT_FALSE(m_player->wrecked);
    EXPECT_FALSE(m_player->combatFlag);
    EXPECT_FALSE(m_player->shadow);
    EXPECT_TRUE(m_log.Contains("shadow.rdf"));
    // Drawing with neither a shadow nor a camera must simply return.
    m_player->DrawShadow(nullptr);
}

TEST_F(CarRaceTest, ACartridgeCaseFliesBackAndUpFromTheWeapon)
{
    platform::SeedRand(7);
    CPGameObject weapon("mgun");
    // Turned a quarter about z: local -x points along world -y.
    weapon.SetRotation(QuaternionFromAxisAngle({0, 0, 1}, 1.5707964f));
    Place(weapon, {5, 6, 7});
    m_player->EjectCartridgeCase(&weapon);
    // A null weapon spawns nothing, which is why exactly one spawn is expected below.
    m_player->EjectCartridgeCase(nullptr);

    // Reseeding with 7 replays the draws EjectCartridgeCase made; dividing by 32767 maps each to
    // the range 0 to 1.
    platform::SeedRand(7);
    const float r1 = static_cast<float>(platform::Rand()) / 32767.0f;
    const float r2 = static_cast<float>(platform::Rand()) / 32767.0f;
    const auto& cases = effects["gilze"]->spawns;
    ASSERT_EQ(cases.size(), 1u);
    const auto& spawned = cases[0];
    EXPECT_FLOAT_EQ(spawned.position.x, 5.0f);
    EXPECT_FLOAT_EQ(spawned.position.z, 7.0f);
    EXPECT_NEAR(spawned.velocity.x, 0.0f, 1e-4f);
    // Speed 4 + r1 goes along world -y, and the upward part is twice that.
    EXPECT_NEAR(spawned.velocity.y, -(4.0f + r1), 1e-4f);
    EXPECT_NEAR(spawned.velocity.z, 2.0f * (4.0f + r1), 1e-4f);
    EXPECT_FLOAT_EQ(spawned.vectorC.z, -24.8f);
    EXPECT_FLOAT_EQ(spawned.word1, 0.2f);
    EXPECT_FLOAT_EQ(spawned.word2, 0.0f);
    EXPECT_FLOAT_EQ(spawned.word3, 1.0f + r2);
}

TEST_F(CarRaceTest, TheWeaponStepRunsTheCooldownOnlyWithAWeaponAndNotForAWreck)
{
    SetFrameTime(0.1f);
    m_player->weapons.fireCooldown = 0.5f;
    // Without a weapon object the aim is still stored (z = 3), but the cooldown stays at 0.5.
    m_player->UpdateWeapon({1, 2, 3}, nullptr);
    EXPECT_FLOAT_EQ(m_player->weapons.aim.z, 3.0f);
    EXPECT_FLOAT_EQ(m_player->weapons.fireCooldown, 0.5f);

    auto* weapon = new CPGameObject("mgun");
    m_player->AddChild(CPObjectPtr(weapon));
    m_player->weapons.weaponObject = CPObjectPtr(weapon);
    m_player->UpdateWeapon({4, 5, 6}, nullptr);
    // With a weapon, one 0.1 s step takes the cooldown from 0.5 to 0.4.
    EXPECT_FLOAT_EQ(m_player->weapons.fireCooldown, 0.4f);

    m_player->wrecked = true;
    m_player->UpdateWeapon({7, 8, 9}, nullptr);
    // A wreck updates neither the aim, which stays at 6, nor the cooldown.
    EXPECT_FLOAT_EQ(m_player->weapons.aim.z, 6.0f);
    EXPECT_FLOAT_EQ(m_player->weapons.fireCooldown, 0.4f);
    m_player->weapons.weaponObject = CPObjectPtr();
    SetFrameTime(0.0f);
}

TEST_F(CarRaceTest, TheCarPushesItsOwnersBody)
{
    const Vector4 centre = Body().GetPos();
    // Off the centre: the push also turns the body.
    Car().ApplyOwnerImpulse({centre.x + 1.0f, centre.y, centre.z}, {0.0f, 10.0f, 0.0f});
    EXPECT_NEAR(Body().GetVelocity().y, 10.0f / Body().mass, 1e-5f);
    // The push (0, 10, 0) applied 1 unit along x from the centre gives r × p = (0, 0, 10).
    EXPECT_NEAR(Body().angularMomentum.z, 10.0f, 1e-5f);

    CPCar orphan(nullptr);
    // A car without an owner takes the push without failing.
    orphan.ApplyOwnerImpulse({0, 0, 0}, {1, 1, 1});
}

} // namespace
