/*
 * Tests how CPGameObject::Build turns a fresh root into a copy of a prototype tree: names, child
 * order, parents, placement, data, physics and each kind of render object, with new render objects
 * owned by the copy. The same tests cover how StartAnimation spreads through a tree, how
 * StartFlame hangs particle-system children off objects, and how AttachRenderObject applies fire
 * materials. The fixture registers a "spark" effect prototype and an "ember" emitter with the
 * engine's effect manager before each test. Every root is made through MakeRoot, so prototypes and
 * copies alike are freed in TearDown. Running behaviour is checked by stepping the kernel's tasks
 * and reading world matrices or recorded spawns.
 */
#include "core/GameObject.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Render/AnimatedObject.h"
#include "Render/Animation.h"
#include "Render/EffectManager.h"
#include "Render/Light.h"
#include "Render/PartAnimation.h"
#include "Render/ParticleSystem.h"
#include "Render/RenderObject.h"
#include "Render/Sprite.h"
#include "core/GameClock.h"
#include "core/Kernel.h"
#include "core/ObjectRegistry.h"
#include "core/ScriptObject.h"
#include "core/Singletons.h"
#include "physics/PhysicData.h"
#include "platform/Math.h"
#include "support/TestEngine.h"
#include "support/EffectFakes.h"
#include "support/MathExpect.h"
#include "support/ScratchFolder.h"
#include "core/ServiceOverride.h"

namespace {

// Stands in for a shared material: the objects only hold it.
class StandInMaterial : public CPObject {
  public:
    std::uint32_t GetObjectSize() const override { return sizeof(StandInMaterial); }
    std::string GetTypeName() const override { return "StandInMaterial"; }
};

// Counts how often its chain restarts it; clones count into the same place.
struct CountingEffect : CPVertexEffect {
    explicit CountingEffect(int* resets) : resets(resets) {}
    void Update(float) override {}
    void Apply(CPMeshVertex* out, const CPMeshVertex* in, int count) override
    {
        // Passes the vertices through unchanged, so the effect never alters geometry; only its
        // Reset count is observed.
        CopyVertices(out, in, count);
    }
    std::unique_ptr<CPVertexEffect> Clone() const override { return std::make_unique<CountingEffect>(*this); }
    // Tests zero the counter after setup and then read it to tell whether a later call restarted
    // this effect chain.
    void Reset() override { ++*resets; }
    int* resets;
};

// Reads the offset from m[3][0..2], the fourth row, which is where the tests expect an object's
// world position to appear.
Vector3 Translation(const Matrix4& matrix) { return {matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]}; }

// The tests rely on a null result when no child of that name exists, for example the roof's
// missing flame.
CPGameObject* ChildNamed(CPGameObject* parent, const std::string& name)
{
    return parent->GetChildByName(name).As<CPGameObject>();
}

// Three keys a unit apart along x, a second a segment.
void GiveTrack(CPPartAnimation& animation)
{
    // Keys at x = 0, 1, 2 with one second each, so halfway through the first segment, at 0.5 s,
    // the position is x = 0.5.
    const std::vector<Matrix4> keys = {TranslationMatrix(0, 0, 0), TranslationMatrix(1, 0, 0),
                                       TranslationMatrix(2, 0, 0)};
    // An ASSERT inside a void helper returns only from the helper; the calling test carries on.
    ASSERT_TRUE(animation.SetKeys(keys, {1.0f, 1.0f, 1.0f}));
}

class GameObjectBuildTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The fixture keeps this pointer to read the spawns the prototype records when a flame
        // system ticks.
        spark = new RecordingEffectPrototype();
        manager.RegisterPrototype("spark", spark);
        // The "ember" emitter requests the "spark" effect along +z; every particle system in these
        // tests names "ember".
        CPEmitterDesc emitter;
        emitter.effectName = "spark";
        emitter.direction = {0, 0, 1};
        manager.RegisterEmitter("ember", emitter);
    }
    void TearDown() override
    {
        // Only roots are freed; children added by MakeChild or StartFlame go with their root's
        // tree, and copies are roots made by MakeRoot.
        for (CPGameObject* root : roots)
            CPGameObject::DeleteTree(root);
    }

    CPGameObject* MakeRoot(const std::string& name)
    {
        roots.push_back(new CPGameObject(name));
        return roots.back();
    }
    // Not recorded in roots: the child is handed to its parent through CPObjectPtr and freed with
    // the parent's tree.
    static CPGameObject* MakeChild(CPGameObject* parent, const std::string& name)
    {
        auto* child = new CPGameObject(name);
        parent->AddChild(CPObjectPtr(child));
        return child;
    }
    // One triangle whose vertices all sit at x = tagX, so copies can be told
    // from one another by their geometry.
    static CPRenderObject* GiveMesh(CPGameObject* object, float tagX)
    {
        auto* mesh = new CPRenderObject(object);
        for (float y : {0.0f, 1.0f, 2.0f}) {
            CPMeshVertex vertex;
            vertex.position = {tagX, y, 0};
            mesh->GetVertices().push_back(vertex);
        }
        // World vertices start equal to the local ones, so the mesh is complete before any
        // transform is applied.
        mesh->GetWorldVertices() = mesh->GetVertices();
        mesh->GetIndices() = {0, 1, 2};
        // The kind passed here is what Build copies along with the object; the tests check it on
        // the copy.
        object->Parts().SetRenderObject(CPObjectPtr(mesh), CPGameObject::kMeshObject);
        return mesh;
    }
    // A prototype flame system: ticks every 0.5 s, one "spark" request each.
    int AddFlamePrototype()
    {
        // The prototype has no owner object; flames made from it get owners when StartFlame copies
        // it.
        auto* system = new CPParticleSystem(nullptr, {"ember"});
        system->SetLifetime(30.0f);
        // The returned index is what SetFlameEffect takes, so StartFlame can find this prototype.
        return manager.AddParticleSystem(system);
    }
    CPGameObject* Build(CPGameObject* prototype)
    {
        // The copy is named "fresh" before building; the tests expect the prototype's name
        // afterwards, so Build replaces it.
        CPGameObject* copy = MakeRoot("fresh");
        copy->Build(CPObjectPtr(prototype));
        return copy;
    }

    // Declared first so that it outlives the objects that report to it.
    CPScriptObject script;
    std::vector<std::unique_ptr<CPAnimation>> animations; // the cache's part
    // Materials are fixture members passed by address, so a test can compare addresses to see that
    // a copy shares rather than duplicates them.
    StandInMaterial paint, fire, shadow;
    TestEngine engine;
    // These references come from the engine's services and are valid only while the engine member
    // above lives.
    CPKernel& kernel = engine.services->Kernel();
    CPObjectRegistry& registry = engine.services->Registry();
    CPEffectManager& manager = engine.services->EffectManager();
    RecordingEffectPrototype* spark = nullptr;
    std::vector<CPGameObject*> roots;
};

} // namespace

TEST_F(GameObjectBuildTest, ThreeLevelsBecomeANewTreeWithItsOwnRenderObjects)
{
    // car -> body -> door, car -> wheel; the car stands at (10, 0, 0) and
    // the body 5 above it.
    CPGameObject* car = MakeRoot("car");
    CPGameObject* body = MakeChild(car, "body");
    CPGameObject* door = MakeChild(body, "door");
    CPGameObject* wheel = MakeChild(car, "wheel");
    // Tags each mesh with its name length: car 3, body 4, door 4, wheel 5, so every copied mesh
    // can be matched to its original.
    for (CPGameObject* part : {car, body, door, wheel})
        GiveMesh(part, float(part->GetName().size()));
    car->SetPosition({10, 0, 0});
    body->SetPosition({0, 0, 5});
    door->SetPosition({0, 1, 0});
    // Computes the prototype's world matrices before Build, so the door already stands at (10, 1,
    // 5).
    car->UpdateBounds();

    CPGameObject* copy = Build(car);

    EXPECT_EQ(copy->GetName(), "car");
    // The copy keeps the prototype's child order: body first, then wheel.
    ASSERT_EQ(copy->Tree().GetChildren().size(), 2u);
    EXPECT_EQ(copy->Tree().GetChildAt(0)->GetName(), "body");
    EXPECT_EQ(copy->Tree().GetChildAt(1)->GetName(), "wheel");
    CPGameObject* newBody = ChildNamed(copy, "body");
    CPGameObject* newWheel = ChildNamed(copy, "wheel");
    ASSERT_TRUE(newBody && newWheel);
    CPGameObject* newDoor = ChildNamed(newBody, "door");
    ASSERT_TRUE(newDoor);
    // The name search runs over the copy's own subtree and finds the new door, not the
    // prototype's.
    EXPECT_EQ(copy->FindObjectInTree("door").Get(), newDoor);

    const std::vector<std::pair<CPGameObject*, CPGameObject*>> pairs = {
        {car, copy}, {body, newBody}, {door, newDoor}, {wheel, newWheel}};
    for (const auto& [original, built] : pairs) {
        SCOPED_TRACE(original->GetName());
        EXPECT_NE(built, original);
        auto* mesh = built->Parts().GetRenderObject().As<CPRenderObject>();
        ASSERT_TRUE(mesh);
        // Each built object must hold a render object of its own, never the prototype's instance.
        EXPECT_NE(mesh, original->Parts().GetRenderObject().Get());
        EXPECT_EQ(mesh->GetOwner(), built);
        ASSERT_EQ(mesh->GetVertexCount(), 3);
        // A matching tag shows each copy's geometry came from its own original: for the wheel, x
        // is 5.
        EXPECT_EQ(mesh->GetVertices()[0].position.x, float(original->GetName().size()));
        EXPECT_EQ(built->Parts().GetRenderKind(), CPGameObject::kMeshObject);
    }
    EXPECT_EQ(newBody->Tree().GetParentObject(), copy);
    EXPECT_EQ(newWheel->Tree().GetParentObject(), copy);
    EXPECT_EQ(newDoor->Tree().GetParentObject(), newBody);
    // The copy is a root like the fresh object it was built into, whatever the prototype's place.
    EXPECT_EQ(copy->Tree().GetParentObject(), nullptr);

    // Placed through the new tree: (10,0,0) + (0,0,5) + (0,1,0).
    EXPECT_TRUE(Near(Translation(newDoor->Placement().GetWorldMatrix()), {10, 1, 5}));
    // The render object's transform follows the copy's world matrix, not only the object's
    // placement.
    EXPECT_TRUE(Near(Translation(newDoor->Parts().GetRenderObject().As<CPRenderObject>()->GetTransform()),
                     {10, 1, 5}));

    // Moving the copy leaves the prototype where it was.
    copy->SetPosition({-4, 0, 0});
    // Without this UpdateBounds the world matrices would still show the old position.
    copy->UpdateBounds();
    // The new root offset gives (-4,0,0) + (0,0,5) + (0,1,0) = (-4, 1, 5), while the prototype's
    // door stays at (10, 1, 5).
    EXPECT_TRUE(Near(Translation(newDoor->Placement().GetWorldMatrix()), {-4, 1, 5}));
    EXPECT_TRUE(Near(Translation(door->Placement().GetWorldMatrix()), {10, 1, 5}));
    EXPECT_EQ(car->Tree().GetChildren().size(), 2u);
    EXPECT_EQ(door->Tree().GetParentObject(), body);
}

TEST_F(GameObjectBuildTest, EachRenderKindIsCopiedForTheNewOwner)
{
    // Light: the whole record.
    CPGameObject* lamp = MakeRoot("lamp");
    auto* light = new CPLight();
    light->GetLight().type = platform::LightType::Spot;
    light->GetLight().diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    light->GetLight().range = 40.0f;
    light->GetLight().phi = 0.75f;
    // The render kind must match the object type stored, here kLight for a CPLight.
    lamp->Parts().SetRenderObject(CPObjectPtr(light), CPGameObject::kLight);
    CPGameObject* lampCopy = Build(lamp);
    auto* copiedLight = lampCopy->Parts().GetRenderObject().As<CPLight>();
    ASSERT_TRUE(copiedLight);
    EXPECT_NE(copiedLight, light);
    EXPECT_EQ(copiedLight->GetOwner(), lampCopy);
    EXPECT_EQ(copiedLight->GetLight().type, platform::LightType::Spot);
    // One colour channel, 0.25, stands for the whole diffuse record being copied.
    EXPECT_EQ(copiedLight->GetLight().diffuse.g, 0.25f);
    EXPECT_EQ(copiedLight->GetLight().range, 40.0f);
    EXPECT_EQ(copiedLight->GetLight().phi, 0.75f);

    // Sprite: size, shared material, cone, and effects of its own; the
    // colour starts afresh.
    int resets = 0;
    CPGameObject* glow = MakeRoot("glow");
    auto* sprite = new CPSprite(2.5f);
    sprite->SetMaterial(CPObjectPtr(&paint));
    sprite->SetAngle(0.5f);
    sprite->SetDirection({0, 1, 0});
    sprite->SetConeLimit(0.3f);
    // Set to a value other than white, so the copy's 0xFFFFFFFF below shows the colour was not
    // carried over.
    sprite->SetColour(0x80808080);
    sprite->SetHasEffects(true);
    sprite->GetEffects().Add(std::make_unique<CountingEffect>(&resets));
    glow->Parts().SetRenderObject(CPObjectPtr(sprite), CPGameObject::kSprite);
    CPGameObject* glowCopy = Build(glow);
    auto* copiedSprite = glowCopy->Parts().GetRenderObject().As<CPSprite>();
    ASSERT_TRUE(copiedSprite);
    EXPECT_NE(copiedSprite, sprite);
    EXPECT_EQ(copiedSprite->GetOwner(), glowCopy);
    EXPECT_EQ(copiedSprite->GetSize(), 2.5f);
    CPObjectPtr material;
    copiedSprite->GetMaterial(material);
    // The material is shared: the copy holds the very same object as the prototype.
    EXPECT_EQ(material.Get(), &paint);
    EXPECT_EQ(copiedSprite->GetAngle(), 0.5f);
    EXPECT_TRUE(Near(copiedSprite->GetDirection(), {0, 1, 0}));
    EXPECT_EQ(copiedSprite->GetConeLimit(), 0.3f);
    EXPECT_EQ(copiedSprite->GetColour(), 0xFFFFFFFFu);
    EXPECT_TRUE(copiedSprite->HasEffects());
    ASSERT_EQ(copiedSprite->GetEffects().GetSize(), 1u);
    // The effect chain is cloned through CountingEffect::Clone rather than shared, so each sprite
    // holds its own effect.
    EXPECT_NE(copiedSprite->GetEffects().Get(0), sprite->GetEffects().Get(0));

    // Animated object: its animations and playing state, its own owner.
    auto* walk = new CPAnimation("walk");
    // The fixture's vector keeps the animation alive beyond the animated object that refers to it.
    animations.emplace_back(walk);
    CPGameObject* monster = MakeRoot("monster");
    auto* animated = new CPAnimatedObject();
    // Owned by the prototype; the copy must report the copy as owner instead.
    animated->SetOwner(monster);
    animated->AddAnimation("walk", CPObjectPtr(walk));
    monster->Parts().SetRenderObject(CPObjectPtr(animated), CPGameObject::kAnimatedObject);
    CPGameObject* monsterCopy = Build(monster);
    auto* copiedAnimated = monsterCopy->Parts().GetRenderObject().As<CPAnimatedObject>();
    ASSERT_TRUE(copiedAnimated);
    EXPECT_NE(copiedAnimated, animated);
    EXPECT_EQ(copiedAnimated->GetOwner(), monsterCopy);
    // The playing animation is shared: the copy points at the same walk object.
    EXPECT_EQ(copiedAnimated->GetAnimation(), walk);

    // Particle system: a duplicate task that places itself by the copy.
    CPGameObject* torch = MakeRoot("torch");
    auto* system = new CPParticleSystem(torch, {"ember"});
    // SetInterval reports success; the copy must carry the 0.25 s interval over.
    ASSERT_TRUE(system->SetInterval(0.25f));
    torch->Parts().SetRenderObject(CPObjectPtr(system), CPGameObject::kTaskObject);
    CPGameObject* torchCopy = Build(torch);
    auto* copiedSystem = torchCopy->Parts().GetRenderObject().As<CPParticleSystem>();
    ASSERT_TRUE(copiedSystem);
    EXPECT_NE(copiedSystem, system);
    EXPECT_EQ(copiedSystem->GetOwner(), torchCopy);
    EXPECT_EQ(copiedSystem->GetInterval(), 0.25f);
    EXPECT_EQ(torchCopy->Parts().GetRenderKind(), CPGameObject::kTaskObject);
    torchCopy->Activate(300);
    // Only the copy was activated, so only its duplicated system runs and the prototype's stays
    // idle.
    EXPECT_TRUE(copiedSystem->IsRunning());
    EXPECT_FALSE(system->IsRunning());
}

TEST_F(GameObjectBuildTest, APrototypeWithoutItsRenderObjectGivesACopyWithoutOne)
{
    // Captures log output while in scope, so the test can check that both dropped render objects
    // were named.
    LogCapture log;
    // A mesh object that lost its mesh, and a part animation as a task
    // render object, which cannot duplicate itself: both copies have none,
    // but the rest of the tree is still copied.
    CPGameObject* empty = MakeRoot("empty");
    // The kind says mesh but no object is stored, so Build has nothing to copy.
    empty->Parts().SetRenderObject(CPObjectPtr(), CPGameObject::kMeshObject);
    MakeChild(empty, "inside");
    CPGameObject* swing = MakeChild(empty, "swing");
    auto* track = new CPPartAnimation();
    GiveTrack(*track);
    // A part animation stored as a task render object; Build cannot duplicate this one.
    swing->Parts().SetRenderObject(CPObjectPtr(track), CPGameObject::kTaskObject);

    CPGameObject* copy = Build(empty);
    EXPECT_FALSE(copy->Parts().GetRenderObject());
    // The copy does not keep the mesh kind: with no object it gets kNoRenderObject.
    EXPECT_EQ(copy->Parts().GetRenderKind(), CPGameObject::kNoRenderObject);
    ASSERT_EQ(copy->Tree().GetChildren().size(), 2u);
    CPGameObject* swingCopy = ChildNamed(copy, "swing");
    ASSERT_TRUE(swingCopy);
    EXPECT_FALSE(swingCopy->Parts().GetRenderObject());
    EXPECT_EQ(swingCopy->Parts().GetRenderKind(), CPGameObject::kNoRenderObject);
    swingCopy->Activate(100); // nothing to start, nothing to trip over
    // Activating the copy starts no tasks, because the copy holds no task object.
    EXPECT_TRUE(kernel.GetTasks().empty());
    EXPECT_TRUE(log.Contains("empty")) << log.Text();
    EXPECT_TRUE(log.Contains("swing")) << log.Text();

    // An object without a render object is nothing to report.
    CPGameObject* group = MakeRoot("group");
    // A separate capture made just before this build, so its text holds nothing but this build's
    // output.
    LogCapture quiet;
    Build(group);
    EXPECT_EQ(quiet.Text(), "");
}

TEST_F(GameObjectBuildTest, RefusesToBuildFromNothingOrFromItsOwnTree)
{
    LogCapture log;
    CPGameObject* root = MakeRoot("root");
    CPGameObject* child = MakeChild(root, "child");

    // Four refused calls: a null pointer, a non-game-object, the object itself, and the child's
    // own root above it.
    root->Build(CPObjectPtr());
    root->Build(CPObjectPtr(&paint));
    root->Build(CPObjectPtr(root));
    child->Build(CPObjectPtr(root));

    // After the refusals the tree is unchanged: same name, one child, and the child still has
    // none.
    EXPECT_EQ(root->GetName(), "root");
    EXPECT_EQ(root->Tree().GetChildren().size(), 1u);
    EXPECT_TRUE(child->Tree().GetChildren().empty());
    EXPECT_TRUE(log.Contains("no game object to build from")) << log.Text();
    EXPECT_TRUE(log.Contains("cannot be built from root")) << log.Text();
}

TEST_F(GameObjectBuildTest, CopiedIdleAnimationIsASeparateLoopingTask)
{
    CPGameObject* fan = MakeRoot("fan");
    auto* idle = new CPPartAnimation();
    GiveTrack(*idle);
    idle->SetOwner(fan);
    // Stored under "idle", which the copy exposes through GetIdleAnimation as well as in its
    // animation map.
    fan->SetAnimation("idle", CPObjectPtr(idle));
    auto* wave = new CPPartAnimation();
    GiveTrack(*wave);
    wave->SetOwner(fan);
    fan->SetAnimation("wave", CPObjectPtr(wave));

    CPGameObject* copy = Build(fan);
    auto* copiedIdle = copy->Parts().GetIdleAnimation().As<CPPartAnimation>();
    ASSERT_TRUE(copiedIdle);
    EXPECT_NE(copiedIdle, idle);
    EXPECT_EQ(copy->Parts().GetAnimations().at("idle").Get(), copiedIdle);
    // Only the copied idle animation loops; the copied wave does not.
    EXPECT_TRUE(copiedIdle->IsLooping());
    EXPECT_EQ(copiedIdle->GetOwner(), copy);
    EXPECT_EQ(copiedIdle->GetKeys().size(), 3u);
    auto* copiedWave = copy->Parts().GetAnimations().at("wave").As<CPPartAnimation>();
    ASSERT_TRUE(copiedWave);
    EXPECT_NE(copiedWave, wave);
    EXPECT_FALSE(copiedWave->IsLooping());

    // Only the copy's idle runs, and it moves only the copy: after 0.5 s
    // the copy stands halfway to the second key.
    copy->Activate(100);
    // Activation starts a single task, the copy's idle: neither the wave nor the prototype's idle
    // runs.
    ASSERT_EQ(kernel.GetTasks().size(), 1u);
    EXPECT_EQ(kernel.GetTasks().front().Get(), copiedIdle);
    // With keys one second apart along x, 0.5 s puts the copy at x = 0.5, halfway from the first
    // key to the second.
    kernel.StepTasks(0.5f);
    EXPECT_TRUE(Near(Translation(copy->Placement().GetWorldMatrix()), {0.5f, 0, 0}));
    // The prototype's idle never advanced, so the prototype stays at the origin.
    EXPECT_EQ(idle->GetElapsed(), 0.0f);
    EXPECT_TRUE(Near(Translation(fan->Placement().GetWorldMatrix()), {0, 0, 0}));
}

TEST_F(GameObjectBuildTest, CopiesPlacementFlagsMaterialsBoxesAndPhysics)
{
    CPGameObject* crate = MakeRoot("crate");
    crate->SetPosition({10, 0, 0});
    const Quaternion quarterTurn = {0, 0, 0.70710678f, 0.70710678f}; // +90 degrees about z
    crate->SetRotation(quarterTurn);
    crate->Parts().SetShadowMaterial(CPObjectPtr(&shadow));
    crate->Parts().SetFireMaterial(CPObjectPtr(&fire));
    crate->Data().SetFlameEffect(3);
    crate->SetVisible(false);
    crate->Placement().SetShadow(false);
    crate->SetOwnerObject(CPObjectPtr(&script)); // clears the tag
    // Set after SetOwnerObject, because that call clears the tag.
    crate->SetTag(7);
    crate->Data().SetLabel("barrel");
    crate->Data().GetDescription().Parse("<object armour=\"12\"/>");
    // The second argument is what the test later reads back as halfExtents (1, 1, 1).
    CPBoundingBox oriented({0, 0, 1}, {1, 1, 1});
    crate->SetBoundingBox(oriented);
    // A unit part box placed 2 along the crate's x.
    CPBoundingBox part({0, 0, 0}, {1, 1, 1});
    // The part box's local matrix places it 2 units along the crate's x axis before rotation.
    part.localMatrix = TranslationMatrix(2, 0, 0);
    crate->Placement().GetPartBoxes().push_back(part);
    auto* crateBody = new CPPhysicData(crate);
    crateBody->SetBodyKind(2);
    crateBody->SetCylinderDiameter(0.75f);
    crate->Parts().SetPhysicData(CPObjectPtr(crateBody));
    // Computes the prototype's bounds before it is copied.
    crate->UpdateBounds();

    CPGameObject* copy = Build(crate);

    EXPECT_TRUE(Near(copy->GetPosition(), {10, 0, 0}));
    // Only the z component is compared, as a check that the quarter-turn rotation came across.
    EXPECT_FLOAT_EQ(copy->GetRotation().z, quarterTurn.z);
    EXPECT_EQ(copy->Parts().GetShadowMaterial().Get(), &shadow);
    EXPECT_EQ(copy->Parts().GetFireMaterial().Get(), &fire);
    EXPECT_EQ(copy->Data().GetFlameEffect(), 3);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_FALSE(copy->Placement().HasShadow());
    EXPECT_EQ(copy->GetTag(), 7);
    EXPECT_EQ(copy->Data().GetLabel(), "barrel");
    // The script set with SetOwnerObject is what GetScriptObject returns on the copy.
    EXPECT_EQ(copy->GetScriptObject(), &script);
    const TiXmlElement* description = copy->Data().GetDescription().RootElement();
    ASSERT_TRUE(description);
    EXPECT_STREQ(description->Attribute("armour"), "12");

    // Rebuilt in place: the part lies at (10,0,0) + the turned (2,0,0),
    // that is (10,2,0), one unit each way.
    EXPECT_TRUE(copy->Placement().IsBoundsValid());
    // The copy's bounds are valid and clean straight after Build, with no UpdateBounds call on the
    // copy.
    EXPECT_FALSE(copy->Placement().IsDirty());
    ASSERT_EQ(copy->Placement().GetPartBoxes().size(), 1u);
    // (2,0,0) turned +90 degrees about z becomes (0,2,0); adding (10,0,0) gives centre (10,2,0).
    // The tolerance absorbs rounding from 0.70710678.
    EXPECT_TRUE(Near(copy->Placement().GetPartBoxes()[0].minimum, {9, 1, -1}, 1e-4f));
    EXPECT_TRUE(Near(copy->Placement().GetPartBoxes()[0].maximum, {11, 3, 1}, 1e-4f));
    EXPECT_TRUE(Near(copy->Placement().GetBoundingBox().halfExtents, {1, 1, 1}));

    CPPhysicData* physics = copy->Parts().GetPhysicData();
    ASSERT_TRUE(physics);
    // The physics data is a new instance owned by the copy, with the body kind and cylinder
    // diameter carried over.
    EXPECT_NE(physics, crate->Parts().GetPhysicData());
    EXPECT_EQ(physics->GetOwner(), copy);
    EXPECT_EQ(physics->GetBodyKind(), 2);
    EXPECT_FLOAT_EQ(physics->GetCylinderDiameter(), 0.75f);
}

TEST_F(GameObjectBuildTest, RestartZeroLeavesThePlayingNameButReachesTheChildren)
{
    auto* walk = new CPAnimation("walk");
    auto* run = new CPAnimation("run");
    animations.emplace_back(walk);
    animations.emplace_back(run);
    int rootResets = 0, childResets = 0;
    // Builds an animated object with a counting effect and both animations, starts `playing` with
    // a restart, then zeroes the counter so only later resets count.
    auto animatedWith = [&](CPGameObject* object, int* resets, const char* playing) {
        auto* animated = new CPAnimatedObject();
        animated->SetOwner(object);
        animated->SetHasEffects(true);
        animated->GetEffects().Add(std::make_unique<CountingEffect>(resets));
        animated->AddAnimation("walk", CPObjectPtr(walk));
        animated->AddAnimation("run", CPObjectPtr(run));
        CPAnimationRequest start;
        start.name = playing;
        EXPECT_TRUE(animated->StartAnimation(start, true, 0.0));
        *resets = 0;
        object->Parts().SetRenderObject(CPObjectPtr(animated), CPGameObject::kAnimatedObject);
        return animated;
    };
    CPGameObject* root = MakeRoot("root");
    CPAnimatedObject* rootAnimated = animatedWith(root, &rootResets, "walk");
    // The child sits under a group with no render object.
    CPGameObject* child = MakeChild(MakeChild(root, "group"), "child");
    CPAnimatedObject* childAnimated = animatedWith(child, &childResets, "run");
    ASSERT_EQ(rootAnimated->GetName(), "walk");
    ASSERT_EQ(childAnimated->GetName(), "run");

    CPAnimationRequest request;
    request.name = "walk";
    // Without a restart the root, already on walk, is left alone, while the child switches from
    // run to walk and resets its effects once.
    root->StartAnimation(request, false);
    EXPECT_EQ(rootResets, 0); // left playing as it was
    EXPECT_EQ(childResets, 1);
    EXPECT_EQ(childAnimated->GetName(), "walk");
    EXPECT_EQ(childAnimated->GetAnimation(), walk);

    // A restart starts both over; an unknown name starts nothing anywhere.
    root->StartAnimation(request, true);
    EXPECT_EQ(rootResets, 1);
    EXPECT_EQ(childResets, 2);
    request.name = "fly";
    // "fly" is in neither animated object: the root keeps walk and the child's count stays at 2.
    root->StartAnimation(request, true);
    EXPECT_EQ(rootAnimated->GetName(), "walk");
    EXPECT_EQ(childResets, 2);
}

TEST_F(GameObjectBuildTest, FlameStartsOncePerIndexInItsOwnChild)
{
    const int flameIndex = AddFlamePrototype();
    CPGameObject* hut = MakeRoot("hut");
    hut->SetPosition({3, 4, 5});
    // The hut and the chimney get the same flame index, so each must get its own copy of the
    // prototype.
    hut->Data().SetFlameEffect(flameIndex);
    CPGameObject* roof = MakeChild(hut, "roof"); // no flame of its own
    CPGameObject* chimney = MakeChild(roof, "chimney");
    chimney->SetPosition({0, 0, 2});
    chimney->Data().SetFlameEffect(flameIndex);
    hut->UpdateBounds();

    hut->StartFlame(1.0f);

    // StartFlame adds a child named "flame" under each object that has a flame index.
    CPGameObject* flame = ChildNamed(hut, "flame");
    ASSERT_TRUE(flame);
    EXPECT_EQ(flame->Tree().GetParentObject(), hut);
    EXPECT_EQ(flame->Parts().GetRenderKind(), CPGameObject::kTaskObject);
    auto* system = flame->Parts().GetRenderObject().As<CPParticleSystem>();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->GetOwner(), flame);
    EXPECT_TRUE(system->IsRunning());
    EXPECT_EQ(system->GetPriority(), 200);
    // The flame takes the world position of its parent, here (3, 4, 5).
    EXPECT_TRUE(Near(Translation(flame->Placement().GetWorldMatrix()), {3, 4, 5}));
    EXPECT_FALSE(ChildNamed(roof, "flame"));
    CPGameObject* chimneyFlame = ChildNamed(chimney, "flame");
    ASSERT_TRUE(chimneyFlame);
    EXPECT_NE(chimneyFlame->Parts().GetRenderObject().Get(), system);
    // Both indices are used up and set to -1; this is why the second StartFlame below starts
    // nothing.
    EXPECT_EQ(hut->Data().GetFlameEffect(), -1);
    EXPECT_EQ(chimney->Data().GetFlameEffect(), -1);
    // One running task per flame: the hut's and the chimney's.
    ASSERT_EQ(kernel.GetTasks().size(), 2u);

    // Each flame burns where its object stands.
    kernel.StepTasks(0.6f);
    ASSERT_EQ(spark->spawns.size(), 2u);
    EXPECT_TRUE(Near(spark->spawns[0].position, {3, 4, 5}));
    EXPECT_TRUE(Near(spark->spawns[1].position, {3, 4, 7}));

    // A second call starts nothing more.
    hut->StartFlame(1.0f);
    // The hut still has the roof and one flame, the chimney one flame.
    EXPECT_EQ(hut->Tree().GetChildren().size(), 2u);
    EXPECT_EQ(chimney->Tree().GetChildren().size(), 1u);
    EXPECT_EQ(kernel.GetTasks().size(), 2u);

    // The flames go out with their tree.
    hut->Activate(100);
    // Deactivating the tree stops both flame tasks, so the next step adds no spawns and leaves the
    // task list empty.
    hut->Deactivate();
    kernel.StepTasks(0.6f);
    EXPECT_EQ(spark->spawns.size(), 2u);
    EXPECT_TRUE(kernel.GetTasks().empty());
}

TEST_F(GameObjectBuildTest, FlameIndexWithoutAPrototypeStartsNothingAndIsUsedUp)
{
    const int flameIndex = AddFlamePrototype();
    LogCapture log;
    CPGameObject* hut = MakeRoot("hut");
    CPGameObject* shed = MakeChild(hut, "shed");
    shed->Data().SetFlameEffect(flameIndex);
    // Past the end, far past it (a number from data), and a negative
    // index other than -1, which means no flame as -1 does.
    for (std::int32_t bad : {flameIndex + 1, 1000000, -5}) {
        SCOPED_TRACE(bad);
        hut->Data().SetFlameEffect(bad);
        hut->StartFlame(0.5f);
        EXPECT_EQ(hut->Tree().GetChildren().size(), 1u);
        // A bad index of zero or more is set to -1 once tried; a negative one is left as it is, so
        // -5 stays -5.
        EXPECT_EQ(hut->Data().GetFlameEffect(), bad < 0 ? bad : -1);
    }
    EXPECT_TRUE(log.Contains("No particle system " + std::to_string(flameIndex + 1))) << log.Text();
    // The children were visited all the same.
    EXPECT_TRUE(ChildNamed(shed, "flame"));
    // Only the shed's flame task exists; no bad index added a task.
    EXPECT_EQ(kernel.GetTasks().size(), 1u);

    // Without an effect manager there is nothing to copy from.
    ServiceOverride<GetFlameSource, SetFlameSource> noFlameSource(nullptr);
    hut->Data().SetFlameEffect(flameIndex);
    hut->StartFlame(0.5f);
    EXPECT_EQ(hut->Tree().GetChildren().size(), 1u);
    // Even with no source to copy from, the index is used up and set to -1.
    EXPECT_EQ(hut->Data().GetFlameEffect(), -1);
    EXPECT_TRUE(log.Contains("no effect manager")) << log.Text();
}

TEST_F(GameObjectBuildTest, FireGoesOnlyOnMeshesAndAnimatedObjectsButReachesEveryChild)
{
    CPGameObject* lamp = MakeRoot("lamp");
    // Each of the three objects gets the fire material, but only the mesh is expected to take it.
    lamp->Parts().SetRenderObject(CPObjectPtr(new CPLight()), CPGameObject::kLight);
    lamp->Parts().SetFireMaterial(CPObjectPtr(&fire));
    CPGameObject* glow = MakeChild(lamp, "glow");
    auto* sprite = new CPSprite(1.0f);
    sprite->SetMaterial(CPObjectPtr(&paint));
    glow->Parts().SetRenderObject(CPObjectPtr(sprite), CPGameObject::kSprite);
    glow->Parts().SetFireMaterial(CPObjectPtr(&fire));
    CPGameObject* shade = MakeChild(glow, "shade");
    CPRenderObject* mesh = GiveMesh(shade, 0);
    mesh->SetMaterial(CPObjectPtr(&paint));
    shade->Parts().SetFireMaterial(CPObjectPtr(&fire));

    // Applies across the whole tree, reaching the sprite and the mesh below the lamp.
    lamp->AttachRenderObject();

    CPObjectPtr material;
    sprite->GetMaterial(material);
    // The sprite keeps its own material; only the mesh below now holds the fire material.
    EXPECT_EQ(material.Get(), &paint);
    mesh->GetMaterial(material);
    EXPECT_EQ(material.Get(), &fire);
}
