// The particle file: prototypes and emitters handed to the effect manager,
// nothing at all from a file with a fault; and the particles' own life.
#include "Render/ParticleFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Render/EffectManager.h"
#include "Render/EffectNode.h"
#include "Render/InstanceDesc.h"
#include "Render/ParticleEffect.h"
#include "Render/RenderImports.h"
#include "platform/Random.h"
#include "platform/VectorMath.h"
#include "support/ScratchFolder.h"

namespace {

// A valid file with one particles section, iskra, and one emitter, sparks, that names it; lines
// starting // are comments. It leaves out grow and paramA, which must read back as 0. Each fault
// case below edits one line of this text.
const char kGood[] = "// a comment\n"
                     "[iskra]\n"
                     "kind = particles\n"
                     "effectfile = particle.fx\n"
                     "texturefile1 = spark.tga\n"
                     "life = 0.5\n"
                     "size = 0.25\n"
                     "gravity = 10\n"
                     "count = 3\n"
                     "[sparks]\n"
                     "kind = emitter\n"
                     "effect = iskra\n"
                     "direction = 0,0,2\n"
                     "speed = 6\n"
                     "cone = 60\n"
                     "spread = 0.1,0.2,0.3\n"
                     "vector_c = 1,2,3\n"
                     "flag = 7\n";

class ParticleFileTest : public ::testing::Test {
  protected:
    // The scratch folder becomes the data root, so kDefaultFile is looked up inside it.
    void SetUp() override { folder.UseAsDataRoot(); }

    bool Load(const std::string& text)
    {
        folder.Write("Data/Effects/particles.txt", text);
        // Writes the text where the default file is looked for, then loads it into the fixture's
        // manager.
        return CPParticleFile::Load(CPParticleFile::kDefaultFile, manager);
    }

    ScratchFolder folder;
    LogCapture log;
    CPEffectManager manager;
};

TEST_F(ParticleFileTest, PrototypesAndEmittersReachTheManager)
{
    ASSERT_TRUE(Load(kGood)) << log.Text();
    // A good file logs nothing at all.
    EXPECT_EQ(log.Text(), "");

    // Prototypes come back as the base type; a particles section must yield a CPParticleEffect.
    auto* iskra = dynamic_cast<CPParticleEffect*>(manager.FindPrototype("iskra"));
    ASSERT_NE(iskra, nullptr);
    EXPECT_FLOAT_EQ(iskra->GetSettings().life, 0.5f);
    EXPECT_FLOAT_EQ(iskra->GetSettings().size, 0.25f);
    EXPECT_FLOAT_EQ(iskra->GetSettings().grow, 0.0f); // left out
    EXPECT_FLOAT_EQ(iskra->GetSettings().gravity, 10.0f);
    EXPECT_EQ(iskra->GetSettings().count, 3);

    const CPEmitterDesc* sparks = manager.FindEmitter("sparks");
    ASSERT_NE(sparks, nullptr);
    // Emitter keys land on differently named fields: effect on effectName, cone on coneAngle and
    // vector_c on vectorC.
    EXPECT_EQ(sparks->effectName, "iskra");
    EXPECT_FLOAT_EQ(sparks->direction.z, 2.0f);
    EXPECT_FLOAT_EQ(sparks->speed, 6.0f);
    EXPECT_EQ(sparks->coneAngle, 60);
    EXPECT_FLOAT_EQ(sparks->spread.y, 0.2f);
    EXPECT_FLOAT_EQ(sparks->vectorC.z, 3.0f);
    EXPECT_EQ(sparks->flag, 7);
    EXPECT_FLOAT_EQ(sparks->paramA, 0.0f); // left out
}

TEST_F(ParticleFileTest, AFaultAnywhereRegistersNothingAndSaysWhy)
{
    const std::string good = kGood;
    // Each fault case is kGood with the first match of from swapped for to.
    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The ranges shown here: a life of 0 or 1e9 or a non-number fails, and so does a count of 0 or
    // 257. A negative scatter, an empty then, a cone of 1, a zero direction, a spread of two
    // numbers and a flag of 256 fail too. Dropping a needed key fails, as does a section with no
    // kind.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "cannot be read"},
        {"// only a comment\n", "holds no section"},
        {"life = 1\n" + good, "before the first section"},
        {replace("kind = emitter", "kind = fireworks"), "names no kind"},
        {replace("kind = emitter\n", ""), "comes before the section's kind"},
        {replace("flag = 7", "colour = 7"), "unknown key"},
        {replace("flag = 7", "flag 7"), "no key = value line"},
        {replace("life = 0.5", "life = 0"), "out of range"},
        {replace("life = 0.5", "life = 1e9"), "out of range"},
        {replace("life = 0.5", "life = half"), "out of range"},
        {replace("count = 3", "count = 0"), "out of range"},
        {replace("count = 3", "count = 257"), "out of range"},
        {replace("count = 3", "count = 3\nscatter = -1"), "out of range"},
        {replace("count = 3", "count = 3\nthen ="), "out of range"},
        {replace("cone = 60", "cone = 1"), "out of range"},
        {replace("direction = 0,0,2", "direction = 0,0,0"), "out of range"},
        {replace("spread = 0.1,0.2,0.3", "spread = 0.1,0.2"), "out of range"},
        {replace("flag = 7", "flag = 256"), "out of range"},
        {replace("size = 0.25\n", ""), "lacks"},
        {replace("effect = iskra\n", ""), "lacks"},
        {good + "[empty]\n", "has no kind"},
    };
    // Each case gets a fresh manager, so a section registered before the fault would show up in
    // it. The whole file must then be refused, with the general message and the reason both
    // logged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CPEffectManager fresh;
        if (c.text.empty())
            folder.Write("Data/Effects/particles.txt", "");
        else
            folder.Write("Data/Effects/particles.txt", c.text);
        // Each case has its own log, so a message from an earlier case cannot satisfy it.
        LogCapture caseLog;
        EXPECT_FALSE(CPParticleFile::Load(CPParticleFile::kDefaultFile, fresh));
        EXPECT_EQ(fresh.FindPrototype("iskra"), nullptr);
        EXPECT_EQ(fresh.FindEmitter("sparks"), nullptr);
        EXPECT_TRUE(caseLog.Contains("Particle file \"Data\\Effects\\particles.txt\" cannot be used"))
            << caseLog.Text();
        EXPECT_TRUE(caseLog.Contains(c.why)) << caseLog.Text();
    }
    // A missing file is refused too.
    EXPECT_FALSE(CPParticleFile::Load("Data\\Effects\\missing.txt", manager));
}

TEST(ParticleEffect, ParticlesMoveFallFadeAndLeave)
{
    // Fields not set keep their defaults. A count of 3 makes one spawn start three particles.
    CPParticleSettings settings;
    settings.life = 0.5f;
    settings.gravity = 10.0f;
    settings.count = 3;
    CPParticleEffect effect(settings, CPObjectPtr());
    CPInstanceDesc request;
    request.position = Vector3{1.0f, 2.0f, 3.0f};
    request.velocity = Vector3{0.0f, 0.0f, 20.0f};
    // The velocity scatter takes random draws, so a fixed seed keeps the test repeatable.
    platform::SeedRand(5);
    effect.SpawnInstance(request);
    ASSERT_EQ(effect.GetLiveCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CPParticleEffect::Particle& p = effect.GetParticle(i);
        EXPECT_EQ(p.position.x, 1.0f);
        EXPECT_NEAR(p.velocity.z, 20.0f, 1.0f); // scattered by at most 1
    }
    const CPParticleEffect::Particle before = effect.GetParticle(0);
    // One 0.1 s step ages each particle by 0.1 and takes gravity 10 times 0.1, so 1, off its z
    // velocity. Only then does it move the particle by the new velocity, so z becomes 3 plus the
    // new velocity times 0.1.
    effect.Step(0.1f);
    const CPParticleEffect::Particle& after = effect.GetParticle(0);
    EXPECT_FLOAT_EQ(after.age, 0.1f);
    EXPECT_NEAR(after.velocity.z, before.velocity.z - 1.0f, 1e-5f);
    EXPECT_NEAR(after.position.z, 3.0f + after.velocity.z * 0.1f, 1e-5f);

    // After 0.4 s all three still live. The next 0.1 s brings them to their life of 0.5 and
    // removes them, so reaching the life exactly is enough.
    effect.Step(0.3f);
    EXPECT_EQ(effect.GetLiveCount(), 3);
    effect.Step(0.1f); // 0.5 s: their life is over
    EXPECT_EQ(effect.GetLiveCount(), 0);

    // ClearInstances also drops particles that have not aged at all.
    effect.SpawnInstance(request);
    effect.ClearInstances();
    EXPECT_EQ(effect.GetLiveCount(), 0);
}

// A blast: a prototype read from the file starts its follower at the same
// place; the fire is thrown out evenly and, like the smoke without scatter,
// takes nothing of the game's random sequence.
TEST_F(ParticleFileTest, ABlastStartsItsFireEvenlyWithoutRandomNumbers)
{
    // fire throws 24 particles with burst 5 and no scatter. blast starts fire through its then,
    // and loop names itself as its then.
    ASSERT_TRUE(Load("[fire]\nkind = particles\neffectfile = particle.fx\ntexturefile1 = fire.tga\n"
                     "life = 1\nsize = 1\nscatter = 0\nburst = 5\ncount = 24\n"
                     "[blast]\nkind = particles\neffectfile = particle.fx\ntexturefile1 = smoke.tga\n"
                     "life = 2\nsize = 1\nscatter = 0\ncount = 2\nthen = fire\n"
                     "[loop]\nkind = particles\neffectfile = particle.fx\ntexturefile1 = smoke.tga\n"
                     "life = 2\nsize = 1\nscatter = 0\ncount = 1\nthen = loop\n"))
        << log.Text();
    auto* fire = dynamic_cast<CPParticleEffect*>(manager.FindPrototype("fire"));
    auto* blast = dynamic_cast<CPParticleEffect*>(manager.FindPrototype("blast"));
    auto* loop = dynamic_cast<CPParticleEffect*>(manager.FindPrototype("loop"));
    ASSERT_TRUE(fire && blast && loop);
    EXPECT_EQ(blast->GetSettings().then, "fire");

    int next = 0;
    {
        // With the manager installed as the effects import, a then name is found through it.
        ImportOverride<&RenderImports::effects> installed(&manager);
        platform::SeedRand(3);
        CPInstanceDesc request;
        request.position = Vector3{1.0f, 2.0f, 3.0f};
        // blast starts its own 2 particles and, through its then, 24 fire particles at the same
        // place.
        blast->SpawnInstance(request);
        loop->SpawnInstance(request); // a `then` back to itself stops at once
        // Keeps the next game draw, to compare with a fresh stream given the same seed.
        next = platform::Rand();
    }

    platform::SeedRand(3);
    // Had anything above drawn from the stream, next would be a later draw than the first after
    // seed 3.
    EXPECT_EQ(next, platform::Rand()) << "no random number was drawn";
    EXPECT_EQ(blast->GetLiveCount(), 2);
    EXPECT_EQ(loop->GetLiveCount(), 1);
    ASSERT_EQ(fire->GetLiveCount(), 24);
    Vector3 sum{};
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 24; ++i) {
        const CPParticleEffect::Particle& p = fire->GetParticle(i);
        EXPECT_EQ(p.position.z, 3.0f);
        // Every fire particle leaves at speed 5, the burst value.
        EXPECT_NEAR(std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y +
                              p.velocity.z * p.velocity.z),
                    5.0f, 1e-4f);
        sum = sum + p.velocity;
        lowest = std::min(lowest, p.velocity.z / 5.0f);
        highest = std::max(highest, p.velocity.z / 5.0f);
    }
    // Out every way: up and down, and nearly balanced about the centre.
    EXPECT_GT(highest, 0.9f);
    EXPECT_LT(lowest, -0.9f);
    // Twenty-four velocities of length 5 can add to at most 120. The sum must stay under a tenth
    // of that, 12, while some particles point nearly straight up and some nearly straight down.
    EXPECT_LT(std::fabs(sum.x) + std::fabs(sum.y) + std::fabs(sum.z), 24 * 5.0f * 0.1f);
}

TEST_F(ParticleFileTest, AChainOfRequestsStartsEachOfItsPrototypesOnce)
{
    // A system of two emitters asks for both in one chain; the second
    // request is its own prototype's, even with a follower in between.
    ASSERT_TRUE(Load("[flake]\nkind = particles\neffectfile = particle.fx\ntexturefile1 = cloud.tga\n"
                     "life = 3\nsize = 0.2\ncount = 1\nthen = melt\n"
                     "[melt]\nkind = particles\neffectfile = particle.fx\ntexturefile1 = cloud.tga\n"
                     "life = 1\nsize = 0.1\ncount = 1\n"
                     "[dust]\nkind = particles\neffectfile = particle.fx\ntexturefile1 = cloud.tga\n"
                     "life = 5\nsize = 0.1\ncount = 2\n"))
        << log.Text();
    auto* flake = dynamic_cast<CPParticleEffect*>(manager.FindPrototype("flake"));
    auto* melt = dynamic_cast<CPParticleEffect*>(manager.FindPrototype("melt"));
    auto* dust = dynamic_cast<CPParticleEffect*>(manager.FindPrototype("dust"));
    ASSERT_TRUE(flake && melt && dust);

    ImportOverride<&RenderImports::effects> installed(&manager);
    // The request is a chain: flake first, then dust appended as the next node at its own place.
    EffectNode request;
    request.name = "flake";
    request.position = Vector3{1.0f, 2.0f, 3.0f};
    EffectNode& second = request.Append(std::make_unique<EffectNode>());
    second.name = "dust";
    second.position = Vector3{4.0f, 5.0f, 6.0f};
    // flake's then starts melt in between, yet dust must still start exactly once, from its own
    // node.
    manager.SpawnEffect(request);

    EXPECT_EQ(flake->GetLiveCount(), 1);
    EXPECT_EQ(melt->GetLiveCount(), 1);
    ASSERT_EQ(dust->GetLiveCount(), 2) << "the chain's second request started nothing, or twice";
    // Each prototype starts at its own node's position: z 6 for dust and 3 for flake.
    EXPECT_EQ(dust->GetParticle(0).position.z, 6.0f);
    EXPECT_EQ(flake->GetParticle(0).position.z, 3.0f);
}

TEST(ParticleEffect, AFullPoolReplacesItsOldestParticles)
{
    CPParticleSettings settings;
    // Two spawns of 200 ask for 400 particles, more than the pool holds.
    settings.count = 200;
    CPParticleEffect effect(settings, CPObjectPtr());
    CPInstanceDesc request;
    request.position = Vector3{1.0f, 0.0f, 0.0f};
    effect.SpawnInstance(request);
    // The step ages the first 200, so only the second spawn's particles have an age of exactly 0.
    effect.Step(0.5f);
    request.position = Vector3{2.0f, 0.0f, 0.0f};
    effect.SpawnInstance(request);
    ASSERT_EQ(effect.GetLiveCount(), CPParticleEffect::kMaxParticles);
    // The first 144 of the older ones gave way to the newest.
    int newer = 0;
    for (int i = 0; i < effect.GetLiveCount(); ++i)
        newer += effect.GetParticle(i).age == 0.0f ? 1 : 0;
    // All 200 of the newest survive, so older ones are the ones dropped to make room.
    EXPECT_EQ(newer, 200);
}

} // namespace
