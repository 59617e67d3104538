// The cars' exhaust smoke in the recorded race, through the game host and
// the sample's data: every car puffs from the pipe at its tail, faster with
// the throttle open, and the puffs are only seen (the race's own random
// numbers and its outcome stay as they were; RaceRunTest compares the
// whole race without particles).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SampleHost.h"
#include "support/SourcePaths.h"

#include "Render/EffectLibrary.h"
#include "Render/EffectManager.h"
#include "Render/Material.h"
#include "Render/MaterialLibrary.h"
#include "Render/PEffect.h"
#include "Render/ParticleEffect.h"
#include "Render/ParticleSystem.h"
#include "Render/RenderObjectLoader.h"
#include "Render/Sprite.h"
#include "Render/MeshVertex.h"
#include "app/GameHost.h"
#include "core/GameObject.h"
#include "game/CarExhaust.h"
#include "game/Level.h"
#include "game/Player.h"
#include "platform/VectorMath.h"

namespace {

const std::string kRaceInput = std::string(RS_SOURCE_DIR) + "/scripts/sample-race.input";

CPParticleSystem* ExhaustOf(CPGameObject* car) { return car_exhaust::Find(car); }

float Distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class ExhaustPlay : public SampleHostTest {
  protected:
    void StartRace()
    {
        GameHost::Options options = FrameOptions();
        std::string error;
        ASSERT_TRUE(options.input.Load(kRaceInput, error)) << error;
        MakeHost(options);
    }
};

TEST_F(ExhaustPlay, EveryCarPuffsFromItsTailFasterWithTheThrottleOpen)
{
    StartRace();
    float slowest = 0.0f, fastest = 1.0f;
    int framesWithSmoke = 0, puffsBehindACar = 0, puffsSeen = 0;
    for (int frame = 0; frame < 1500 && Frames(1); ++frame) {
        CPLevel* level = GetCurrentLevel();
        if (!level || !level->GetPlayer())
            continue;
        std::vector<CPGameObject*> cars = level->GetOpponents();
        cars.push_back(level->GetPlayer());
        for (CPGameObject* car : cars) {
            CPParticleSystem* exhaust = ExhaustOf(car);
            ASSERT_NE(exhaust, nullptr) << car->GetName() << " has no exhaust";
            EXPECT_TRUE(exhaust->IsRunning()) << car->GetName();
        }
        auto* player = dynamic_cast<CPPlayer*>(level->GetPlayer());
        ASSERT_NE(player, nullptr);
        const float interval = ExhaustOf(player)->GetInterval();
        EXPECT_GE(interval, car_exhaust::kOpenInterval - 1e-6f);
        EXPECT_LE(interval, car_exhaust::kIdleInterval + 1e-6f);
        slowest = std::max(slowest, interval);
        fastest = std::min(fastest, interval);

        auto* smoke = dynamic_cast<CPParticleEffect*>(GetEffectManager()->FindPrototype("exhaust"));
        ASSERT_NE(smoke, nullptr) << "the sample has no exhaust puffs";
        if (smoke->GetLiveCount() == 0)
            continue;
        ++framesWithSmoke;
        // A new puff starts at a pipe: within a few metres of some car.
        for (int p = 0; p < smoke->GetLiveCount(); ++p) {
            const CPParticleEffect::Particle& puff = smoke->GetParticle(p);
            if (puff.age > 0.05f)
                continue;
            ++puffsSeen;
            for (CPGameObject* car : cars)
                if (Distance(puff.position, car->GetPosition()) < 4.0f) {
                    ++puffsBehindACar;
                    break;
                }
        }
    }
    EXPECT_GT(framesWithSmoke, 1000);
    ASSERT_GT(puffsSeen, 100);
    EXPECT_EQ(puffsBehindACar, puffsSeen) << "puffs start at the cars' pipes";
    // The race opens the throttle wide; at the start line it is closed.
    EXPECT_NEAR(fastest, car_exhaust::kOpenInterval, 0.01f);
    EXPECT_GT(slowest, 0.2f);
}

// The lamp's pole and the sign's frame are lit through one effect loaded
// into the common pool: the first such effect gives the renderer the
// handles of the scene values it sets once a pass for every effect.
TEST_F(ExhaustPlay, TheSceneryLitThroughThePoolSharesTheSceneValues)
{
    StartRace();
    for (int frame = 0; frame < 300 && Frames(1); ++frame) {
    }
    CPEffectLibrary* effects = GetEffectLibrary();
    ASSERT_NE(effects, nullptr);
    CPEffect* shared = effects->GetSharedEffect();
    ASSERT_NE(shared, nullptr) << "no effect was loaded into the pool";
    EXPECT_EQ(shared, effects->GetEffect("lit.fx,shared"));
    for (int i = 0; i < CPEffectLibrary::kSharedParameterCount; ++i)
        EXPECT_NE(effects->GetSharedHandle(static_cast<CPEffectLibrary::SharedParameter>(i)), nullptr)
            << CPEffectLibrary::SharedParameterName(static_cast<CPEffectLibrary::SharedParameter>(i));
    // Both materials are there already: asking for them makes none.
    CPMaterialLibrary* materials = GetMaterialLibrary();
    const std::size_t before = materials->GetMaterialCount();
    CPMaterial* pole = materials->GetMaterial("lit.fx,shared", {"pole.tga"}, 0);
    CPMaterial* frame = materials->GetMaterial("lit.fx,shared", {"chrome.tga"}, 0);
    EXPECT_EQ(materials->GetMaterialCount(), before);
    ASSERT_NE(pole, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(pole, frame);
    EXPECT_EQ(pole->GetEffect(), shared);
    EXPECT_EQ(frame->GetEffect(), shared);
}

// The street lamp's halo shivers: its sprite runs a flick effect, so the
// glow's alpha moves from frame to frame between the effect's bounds.
TEST_F(ExhaustPlay, TheLampsHaloFlickers)
{
    StartRace();
    for (int frame = 0; frame < 60 && Frames(1); ++frame) {
    }
    CPObjectPtr lamp = GetRenderObjectLoader()->LoadRenderObject("lamp.rdf", 0);
    auto* root = lamp.As<CPGameObject>();
    ASSERT_NE(root, nullptr);
    auto* halo = root->FindObjectInTree("halo").As<CPGameObject>();
    ASSERT_NE(halo, nullptr);
    auto* sprite = halo->Parts().GetRenderObject().As<CPSprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->HasEffects());
    EXPECT_EQ(sprite->GetEffects().GetSize(), 1u);
    std::vector<std::uint32_t> alphas;
    for (int frame = 0; frame < 30 && Frames(1); ++frame) {
        ASSERT_EQ(sprite->GetVertexCount(), 4);
        CPMeshVertex quad[4];
        std::uint16_t indices[6];
        sprite->WriteVertices(quad, indices, 0, 0);
        alphas.push_back(quad[0].diffuse >> 24);
    }
    const auto [low, high] = std::minmax_element(alphas.begin(), alphas.end());
    EXPECT_GE(*low, 169u);
    EXPECT_LE(*high, 255u);
    EXPECT_GT(*high - *low, 10u) << "the halo holds still";
}

} // namespace
