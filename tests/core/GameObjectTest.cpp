/*
 * Tests CPGameObject against a TestEngine whose services supply the kernel and object registry.
 * The tests cover activation and deactivation with scripts, idle animations and task render
 * objects; damage and enemy forwarding; the child tree with its name map, lookups, reparenting and
 * deletion; script ownership and tags; level-of-detail marking and placement; physics bodies; and
 * what an object deletes when it goes. Objects are made through MakeRoot and MakeChild, and
 * TearDown frees each recorded root with DeleteTree. A test that frees a root itself must
 * therefore pop it from roots. Scripts queue commands that Drain returns as strings, and
 * CountListed shows whether a task sits in the kernel's list more than once.
 */
#include "core/GameObject.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Render/RenderObject.h"
#include "core/Kernel.h"
#include "core/ObjectRegistry.h"
#include "core/ScriptObject.h"
#include "core/Singletons.h"
#include "physics/KinematicBody.h"
#include "physics/PhysicData.h"
#include "physics/RigidBody.h"
#include "support/TestEngine.h"
#include "support/GameObjectFakes.h"
#include "support/CommandDrain.h"

namespace {

// Every command queued on a script object, as "name(p1|p2)", oldest first.
std::vector<std::string> Drain(CPScriptObject& script) { return DrainCommands(script); }

// The handle a script sees for an object: its address in unsigned decimal.
std::string Handle(const void* object) { return std::to_string(reinterpret_cast<std::uintptr_t>(object)); }

// Counts entries rather than testing membership, so that a task listed twice (for example after
// two activations) shows up as 2 instead of passing as present.
int CountListed(const CPKernel& kernel, const CPObject* task)
{
    int count = 0;
    for (const CPObjectPtr& listed : kernel.GetTasks())
        count += listed.Get() == task ? 1 : 0;
    return count;
}

// A kernel and a registry installed as the engine's singletons, and a tree
// that is deleted whole at the end of each test.
class GameObjectTest : public ::testing::Test {
  protected:
    // Deletes each recorded root's whole tree. Children made by MakeChild are not recorded and are
    // freed here with their root, so a root deleted by the test itself must first be popped, or it
    // is deleted twice.
    void TearDown() override
    {
        for (CPGameObject* root : roots)
            CPGameObject::DeleteTree(root);
    }

    // Records the new object so that TearDown deletes it and its tree; the returned pointer stays
    // valid until then unless the test frees it.
    CPGameObject* MakeRoot(const std::string& name)
    {
        roots.push_back(new CPGameObject(name));
        return roots.back();
    }
    // Not recorded in roots: the child is handed to its parent through AddChild and goes when its
    // root's tree is deleted.
    static CPGameObject* MakeChild(CPGameObject* parent, const std::string& name)
    {
        auto* child = new CPGameObject(name);
        parent->AddChild(CPObjectPtr(child));
        return child;
    }

    // Declared first so that it outlives the objects that report to it.
    CPScriptObject script;
    // Must stay declared before kernel and registry: members are initialised in declaration order,
    // and those two references are read from engine's services.
    TestEngine engine;
    CPKernel& kernel = engine.services->Kernel();
    CPObjectRegistry& registry = engine.services->Registry();
    // Roots in creation order, each deleted by TearDown unless the test pops it first.
    std::vector<CPGameObject*> roots;
};

} // namespace

// The script is handed over without being begun, so its running state, priority 700 and single
// kernel entry come from activation alone. The expected handle is the full unsigned decimal
// address, so a shortened address would not match.
TEST_F(GameObjectTest, ActivationTellsTheScriptOnceWithTheObjectsFullAddress)
{
    CPGameObject* car = MakeRoot("car");
    car->SetOwnerObject(CPObjectPtr(&script));

    car->Activate(700);
    // A second activation of an active object must neither relist the script nor queue a second
    // add_object.
    car->Activate(700);

    EXPECT_TRUE(car->IsActive());
    EXPECT_TRUE(script.IsRunning());
    EXPECT_EQ(script.GetPriority(), 700);
    EXPECT_EQ(CountListed(kernel, &script), 1);
    EXPECT_EQ(Drain(script), std::vector<std::string>{"add_object(" + Handle(car) + ")"});

    car->Deactivate();
    // The second Deactivate on an already inactive object must queue nothing more.
    car->Deactivate();
    EXPECT_FALSE(car->IsActive());
    EXPECT_EQ(Drain(script), std::vector<std::string>{"delete_object(" + Handle(car) + ")"});
    // The script keeps running: it may serve other objects.
    EXPECT_TRUE(script.IsRunning());
}

// The script is begun by hand, so it runs and could receive commands. An object that was never
// activated must still send no delete_object.
TEST_F(GameObjectTest, DeactivatingAnInactiveObjectSendsNothing)
{
    CPGameObject* crate = MakeRoot("crate");
    crate->SetOwnerObject(CPObjectPtr(&script));
    script.Begin();

    crate->Deactivate();

    EXPECT_TRUE(Drain(script).empty());
}

// Only tank and turret have scripts, so each script hears only of its own object. The hull in
// between is activated and deactivated but queues nothing of its own.
TEST_F(GameObjectTest, ActivationReachesTheChildrenAndTheirOwnScripts)
{
    CPScriptObject turretScript;
    CPGameObject* tank = MakeRoot("tank");
    CPGameObject* hull = MakeChild(tank, "hull");
    CPGameObject* turret = MakeChild(hull, "turret");
    tank->SetOwnerObject(CPObjectPtr(&script));
    turret->SetOwnerObject(CPObjectPtr(&turretScript));

    tank->Activate(5000);

    EXPECT_TRUE(hull->IsActive());
    EXPECT_TRUE(turret->IsActive());
    EXPECT_EQ(Drain(script), std::vector<std::string>{"add_object(" + Handle(tank) + ")"});
    EXPECT_EQ(Drain(turretScript), std::vector<std::string>{"add_object(" + Handle(turret) + ")"});

    tank->Deactivate();
    EXPECT_FALSE(turret->IsActive());
    EXPECT_EQ(Drain(turretScript), std::vector<std::string>{"delete_object(" + Handle(turret) + ")"});
    // The local script leaves the kernel before it goes.
    kernel.RemoveTask(&turretScript);
}

// Only the exact, case-sensitive name "idle" qualifies; a capital letter, a trailing space, a
// prefix and a longer name all fail. Each case uses a fresh root, and TearDown frees all of them.
TEST_F(GameObjectTest, OnlyAnAnimationNamedExactlyIdleLoopsAndStartsWithActivation)
{
    struct Case {
        const char* name;
        bool idle;
    };
    const Case cases[] = {
        {"idle", true}, {"Idle", false}, {"idle ", false}, {"idl", false}, {"idle2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPGameObject* object = MakeRoot("walker");
        auto* animation = new FakePartAnimation();
        object->SetAnimation(c.name, CPObjectPtr(animation));

        EXPECT_TRUE(object->Parts().IsAnimationSet());
        // After SetAnimation the tag reads 0 whatever the name, although NewObjectDefaults shows a
        // fresh object's tag as 1.
        EXPECT_EQ(object->GetTag(), 0);
        EXPECT_EQ(object->Parts().GetAnimations().at(c.name).Get(), animation);
        EXPECT_EQ(animation->IsLooping(), c.idle);
        EXPECT_EQ(object->Parts().GetIdleAnimation().Get(), c.idle ? animation : nullptr);

        object->Activate(300);
        EXPECT_EQ(animation->IsRunning(), c.idle);
        EXPECT_EQ(CountListed(kernel, animation), c.idle ? 1 : 0);
        // A non-idle animation is not started by activation, so it stays at 5000 and out of the
        // kernel. The idle one takes the activation priority, 300.
        EXPECT_EQ(animation->GetPriority(), c.idle ? 300 : 5000);

        object->Deactivate();
        EXPECT_FALSE(animation->IsRunning());
        // Deactivation kills only the animation it started; the others were never running and stay
        // unkilled.
        EXPECT_EQ(animation->IsKilled(), c.idle);
    }
}

// Activate, Deactivate and Activate run before the kernel takes any step, so the killed first
// listing and the new one coexist until the step. After one 0.02 step the animation must be listed
// once and stepped once, not twice.
TEST_F(GameObjectTest, ReactivationInOneFrameListsTheIdleAnimationOnce)
{
    CPGameObject* object = MakeRoot("flag");
    auto* animation = new FakePartAnimation();
    object->SetAnimation("idle", CPObjectPtr(animation));

    object->Activate(5000);
    object->Deactivate();
    object->Activate(5000);
    kernel.StepTasks(0.02f);

    EXPECT_EQ(CountListed(kernel, animation), 1);
    EXPECT_EQ(animation->steps, 1);
}

// Cases: visible and idle is started at priority 800; invisible is not started and keeps 5000;
// visible but already begun at 42 is neither relisted nor given a new priority. Deactivation kills
// the effect in all three cases.
TEST_F(GameObjectTest, TaskRenderObjectStartsOnlyWhenVisibleAndNotRunning)
{
    struct Case {
        bool visible;
        bool alreadyRunning;
        bool startedByActivation;
    };
    // Begin on its own does not put the effect in the kernel's list, so the already-running case
    // expects a count of 0.
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << ", running " << c.alreadyRunning);
        CPGameObject* object = MakeRoot("smoke");
        auto* effect = new FakePartAnimation();
        object->Parts().SetRenderObject(CPObjectPtr(effect), CPGameObject::kTaskObject);
        object->SetVisible(c.visible);
        if (c.alreadyRunning) {
            effect->SetPriority(42);
            effect->Begin();
        }

        object->Activate(800);
        EXPECT_EQ(CountListed(kernel, effect), c.startedByActivation ? 1 : 0);
        EXPECT_EQ(effect->GetPriority(), c.alreadyRunning ? 42 : (c.startedByActivation ? 800 : 5000));

        object->Deactivate();
        EXPECT_TRUE(effect->IsKilled());
    }
}

// Neither an empty task slot nor a task kind holding a plain render object may add anything to the
// kernel; an object with no render object at all serves for comparison.
TEST_F(GameObjectTest, ActivatingObjectsWithoutATaskRenderObjectIsHarmless)
{
    // A task kind without a render object, and a task kind holding a render
    // object that is no task.
    CPGameObject* empty = MakeRoot("empty");
    empty->Parts().SetRenderObject(CPObjectPtr(), CPGameObject::kTaskObject);
    CPGameObject* mismatched = MakeRoot("mismatched");
    mismatched->Parts().SetRenderObject(CPObjectPtr(new CPRenderObject(mismatched)),
                                        CPGameObject::kTaskObject);
    CPGameObject* plain = MakeRoot("plain");

    for (CPGameObject* object : {empty, mismatched, plain}) {
        object->Activate(5000);
        EXPECT_TRUE(object->IsActive());
        object->Deactivate();
        EXPECT_FALSE(object->IsActive());
    }
    EXPECT_TRUE(kernel.GetTasks().empty());
}

// The animation is given the door as its owner, so finishing its track reports to the door's
// script.
TEST_F(GameObjectTest, AnimationEndIsToldToTheScript)
{
    CPGameObject* door = MakeRoot("door");
    door->SetOwnerObject(CPObjectPtr(&script));
    auto* opening = new FakePartAnimation();
    opening->SetOwner(door);
    door->SetAnimation("open", CPObjectPtr(opening));
    door->Activate(5000);
    // Discards the add_object queued by activation, leaving only the command caused by the
    // finished track.
    Drain(script);

    opening->FinishTrack();

    EXPECT_EQ(Drain(script), std::vector<std::string>{"animation_end(" + Handle(door) + ")"});
}

// Cases: with a script and not quiet, the amount 33.333 is sent with two decimals as
// damage(33.33). A quiet hit or a missing script sends nothing. In every case the enemy receives
// the damage once, with the quiet flag passed on as oilOnly.
TEST_F(GameObjectTest, DamageIsToldUnlessQuietThenHandedToTheEnemy)
{
    struct Case {
        bool withScript;
        bool quiet;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {true, false, {"damage(33.33)"}},
        {true, true, {}},
        {false, false, {}},
    };
    const Vector3 source{1.0f, 2.0f, 3.0f};
    const Vector3 hit{-4.0f, 5.5f, 0.25f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "script " << c.withScript << ", quiet " << c.quiet);
        // The listener is begun here but is made the gunner's owner only in the cases with a
        // script. The enemy watches it in every case, so queuedOnScript can count what was queued
        // before the enemy was called.
        CPScriptObject listener;
        listener.Begin();
        FakeEnemy enemy;
        CPGameObject* gunner = MakeRoot("gunner");
        if (c.withScript)
            gunner->SetOwnerObject(CPObjectPtr(&listener));
        gunner->SetEnemy(&enemy);
        enemy.watched = &listener;

        gunner->OnDamage(source, hit, 33.333f, true, c.quiet);

        EXPECT_EQ(Drain(listener), c.told);
        ASSERT_EQ(enemy.damages.size(), 1u);
        const FakeEnemy::Damage& d = enemy.damages[0];
        EXPECT_EQ(d.source.x, 1.0f);
        EXPECT_EQ(d.source.z, 3.0f);
        EXPECT_EQ(d.hitPosition.y, 5.5f);
        EXPECT_EQ(d.hitPosition.z, 0.25f);
        EXPECT_EQ(d.amount, 33.333f);
        EXPECT_TRUE(d.noHitEffect);
        EXPECT_EQ(d.oilOnly, c.quiet);
        // The script hears of the damage before the enemy handles it.
        EXPECT_EQ(d.queuedOnScript, c.told.size());
        // The gunner is freed inside the iteration because the listener and enemy it points to are
        // locals that die at the end of the loop body. The pop keeps TearDown from deleting it
        // again.
        CPGameObject::DeleteTree(gunner);
        roots.pop_back();
    }
}

// Without an enemy, the two enemy hooks have no visible effect, while OnDamage still reports
// damage(5.00) to the script. Once an enemy is attached, each hook produces exactly one enemy
// call, in order.
TEST_F(GameObjectTest, EnemyHooksForwardOnlyWhenAnEnemyIsAttached)
{
    CPGameObject* object = MakeRoot("beast");
    script.Begin();
    object->SetOwnerObject(CPObjectPtr(&script));
    object->ChooseEnemyAttack();
    object->HandleEnemyHit();
    object->OnDamage({}, {}, 5.0f, false, false);
    EXPECT_EQ(Drain(script), std::vector<std::string>{"damage(5.00)"});

    FakeEnemy enemy;
    object->SetEnemy(&enemy);
    object->ChooseEnemyAttack();
    object->HandleEnemyHit();
    EXPECT_EQ(enemy.calls, (std::vector<std::string>{"PlayAttackAnimation", "Strike"}));
}

// GetChildByName looks only at direct children: car cannot see glass, which is a grandchild.
// GetParent returns an empty pointer for a root.
TEST_F(GameObjectTest, ChildrenAreFoundByNameInTheirParentOnly)
{
    CPGameObject* car = MakeRoot("car");
    CPGameObject* body = MakeChild(car, "body");
    CPGameObject* glass = MakeChild(body, "glass");

    EXPECT_EQ(body->Tree().GetParentObject(), car);
    EXPECT_EQ(body->GetParent().Get(), car);
    EXPECT_EQ(car->GetParent().Get(), nullptr);
    EXPECT_EQ(car->GetChildByName("body").Get(), body);
    EXPECT_EQ(car->GetChildByName("glass").Get(), nullptr);
    EXPECT_EQ(body->GetChildByName("glass").Get(), glass);
    EXPECT_EQ(car->Tree().GetChildren().size(), 1u);
}

// The direct child named target wins over a's deeper one, even though a's subtree comes first in
// the child list. Searches started from a or b reach only their own subtrees, and a missing name
// yields an empty pointer.
TEST_F(GameObjectTest, FindObjectInTreeSearchesTheOwnMapFirstThenDepthFirst)
{
    // root: a (a1 (target), a2), b (target), target
    CPGameObject* root = MakeRoot("root");
    CPGameObject* a = MakeChild(root, "a");
    CPGameObject* a1 = MakeChild(a, "a1");
    CPGameObject* deep = MakeChild(a1, "target");
    MakeChild(a, "a2");
    CPGameObject* b = MakeChild(root, "b");
    CPGameObject* underB = MakeChild(b, "target");
    CPGameObject* direct = MakeChild(root, "target");

    EXPECT_EQ(root->FindObjectInTree("target").Get(), direct);
    EXPECT_EQ(a->FindObjectInTree("target").Get(), deep);
    EXPECT_EQ(b->FindObjectInTree("target").Get(), underB);
    EXPECT_EQ(root->FindObjectInTree("a2").Get(), a->GetChildByName("a2").Get());
    EXPECT_EQ(root->FindObjectInTree("nowhere").Get(), nullptr);

    // Without the direct child the search goes depth first: a's subtree
    // comes before b's.
    delete direct;
    // Deleting a child unlinks it from its parent, so the search falls back to depth-first order:
    // a, a1 and a1's target come before b.
    EXPECT_EQ(root->FindObjectInTree("target").Get(), deep);
}

// GetChildByName on a name held only by a grandchild leaves an empty entry in root's map.
// FindObjectInTree must pass over that entry and go on into the children, and a child added later
// under that name must fill the entry.
TEST_F(GameObjectTest, AFailedLookupLeavesNoHoleInLaterSearches)
{
    CPGameObject* root = MakeRoot("root");
    CPGameObject* arm = MakeChild(root, "arm");
    CPGameObject* hand = MakeChild(arm, "hand");

    EXPECT_EQ(root->GetChildByName("hand").Get(), nullptr); // leaves an empty entry
    EXPECT_EQ(root->GetChildByName("hand").Get(), nullptr);

    EXPECT_EQ(root->FindObjectInTree("hand").Get(), hand);
    // A child that arrives later under that name takes the entry.
    CPGameObject* second = MakeChild(root, "hand");
    EXPECT_EQ(root->GetChildByName("hand").Get(), second);
}

TEST_F(GameObjectTest, DestroyedChildLeavesBothParentMaps)
{
    CPGameObject* root = MakeRoot("root");
    CPGameObject* first = MakeChild(root, "wheel");
    CPGameObject* keep = MakeChild(root, "keep");
    CPGameObject* last = MakeChild(root, "last");

    // Deleting a child removes it from the parent's indexed list, shifting later children down
    // (keep moves from 1 to 0), and from the name map.
    delete first;

    ASSERT_EQ(root->Tree().GetChildren().size(), 2u);
    EXPECT_EQ(root->Tree().GetChildAt(0), keep);
    EXPECT_EQ(root->Tree().GetChildAt(1), last);
    EXPECT_EQ(root->FindObjectInTree("wheel").Get(), nullptr);
    EXPECT_EQ(root->GetChildByName("wheel").Get(), nullptr);
}

// Two children share one name. Deleting the older one must not erase the map entry that now leads
// to the newer one.
TEST_F(GameObjectTest, DestroyedChildLeavesASiblingOfTheSameNameInTheMap)
{
    CPGameObject* root = MakeRoot("root");
    CPGameObject* older = MakeChild(root, "door");
    CPGameObject* newer = MakeChild(root, "door");

    delete older;

    EXPECT_EQ(root->GetChildByName("door").Get(), newer);
    EXPECT_EQ(root->Tree().GetChildren().size(), 1u);
}

// The orphan is also recorded as a root. Deleting its parent must unlink the orphan rather than
// delete it, so that TearDown can still free it. With no parent and no script, the orphan is its
// own script owner.
TEST_F(GameObjectTest, DestroyedParentLeavesItsChildrenWithoutParent)
{
    auto* parent = new CPGameObject("parent");
    CPGameObject* orphan = MakeRoot("orphan");
    parent->AddChild(CPObjectPtr(orphan));

    delete parent;

    EXPECT_EQ(orphan->Tree().GetParentObject(), nullptr);
    EXPECT_EQ(orphan->GetScriptOwner().Get(), orphan);
}

// Three additions are refused and change nothing: one that would make a its own descendant, a
// added to itself, and an empty pointer. Adding c to a moves it: it leaves both b's child list and
// b's name map.
TEST_F(GameObjectTest, AddChildMovesAChildAndRefusesCycles)
{
    CPGameObject* a = MakeRoot("a");
    CPGameObject* b = MakeChild(a, "b");
    CPGameObject* c = MakeChild(b, "c");

    c->AddChild(CPObjectPtr(a)); // a would become its own descendant
    a->AddChild(CPObjectPtr(a));
    a->AddChild(CPObjectPtr());
    EXPECT_EQ(a->Tree().GetParentObject(), nullptr);
    EXPECT_EQ(a->Tree().GetChildren().size(), 1u);

    a->AddChild(CPObjectPtr(c));
    EXPECT_EQ(c->Tree().GetParentObject(), a);
    EXPECT_TRUE(b->Tree().GetChildren().empty());
    EXPECT_EQ(b->GetChildByName("c").Get(), nullptr);
    EXPECT_EQ(a->GetChildByName("c").Get(), c);
}

// Pre-order: each object comes before its children, and a's whole subtree (a1) comes before its
// later sibling b.
TEST_F(GameObjectTest, CollectObjectsListsParentsBeforeTheirChildren)
{
    CPGameObject* root = MakeRoot("root");
    CPGameObject* a = MakeChild(root, "a");
    CPGameObject* a1 = MakeChild(a, "a1");
    CPGameObject* b = MakeChild(root, "b");

    std::vector<CPObjectPtr> objects;
    root->CollectObjects(objects);

    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].Get(), root);
    EXPECT_EQ(objects[1].Get(), a);
    EXPECT_EQ(objects[2].Get(), a1);
    EXPECT_EQ(objects[3].Get(), b);
}

// The lookup walks up the parents to the nearest object holding a script. Objects above that one
// are unaffected, and with no script anywhere the topmost ancestor is the owner.
TEST_F(GameObjectTest, ScriptOwnerIsTheNearestObjectWithAScriptElseTheRoot)
{
    CPGameObject* root = MakeRoot("root");
    CPGameObject* mid = MakeChild(root, "mid");
    CPGameObject* leaf = MakeChild(mid, "leaf");

    EXPECT_EQ(leaf->GetScriptOwner().Get(), root);
    EXPECT_EQ(root->GetScriptOwner().Get(), root);

    mid->SetOwnerObject(CPObjectPtr(&script));
    EXPECT_EQ(leaf->GetScriptOwner().Get(), mid);
    EXPECT_EQ(mid->GetScriptOwner().Get(), mid);
    EXPECT_EQ(root->GetScriptOwner().Get(), root);
}

// An empty pointer and an object that is not a script are both turned away: the owner stays empty
// and root's tag stays 1. The detail object is not in roots; it is freed through child's
// level-of-detail list when root's tree is deleted.
TEST_F(GameObjectTest, SettingAScriptClearsTheTagOverTheSubtreeOnly)
{
    CPGameObject* root = MakeRoot("root");
    CPGameObject* child = MakeChild(root, "child");
    CPGameObject* grandchild = MakeChild(child, "grandchild");
    auto* detail = new CPGameObject("detail");
    child->AddLod(CPObjectPtr(child), 0);
    child->AddLod(CPObjectPtr(detail), 50);

    root->SetOwnerObject(CPObjectPtr()); // nothing changes
    struct NotAScript : CPObject {
        std::uint32_t GetObjectSize() const override { return sizeof(NotAScript); }
        std::string GetTypeName() const override { return "NotAScript"; }
    } notAScript;
    root->SetOwnerObject(CPObjectPtr(&notAScript));
    EXPECT_EQ(root->GetTag(), 1);
    EXPECT_EQ(root->GetOwnerObject().Get(), nullptr);

    child->SetOwnerObject(CPObjectPtr(&script));
    EXPECT_EQ(root->GetTag(), 1);
    EXPECT_EQ(child->GetTag(), 0);
    EXPECT_EQ(grandchild->GetTag(), 0);
    EXPECT_EQ(detail->GetTag(), 1); // levels of detail are not children
    EXPECT_EQ(child->GetOwnerObject().Get(), &script);
    EXPECT_EQ(child->GetScriptObject(), &script);
}

// SetMarkRecursive follows level-of-detail lists through near to nearer and skips the empty entry,
// but leaves children untouched (child keeps tag 1). SetSecondPassRecursive follows both children
// and levels of detail, clearing the shadow flag on all four objects.
TEST_F(GameObjectTest, MarkFollowsLevelsOfDetailAndSecondPassFollowsBoth)
{
    CPGameObject* root = MakeRoot("root");
    CPGameObject* child = MakeChild(root, "child");
    auto* near = new CPGameObject("near");
    auto* nearer = new CPGameObject("nearer");
    root->AddLod(CPObjectPtr(root), 0);
    root->AddLod(CPObjectPtr(near), 40);
    root->AddLod(CPObjectPtr(), 80);
    near->AddLod(CPObjectPtr(near), 0);
    near->AddLod(CPObjectPtr(nearer), 20);

    root->SetMarkRecursive(7);
    EXPECT_EQ(root->GetTag(), 7);
    EXPECT_EQ(near->GetTag(), 7);
    EXPECT_EQ(nearer->GetTag(), 7);
    EXPECT_EQ(child->GetTag(), 1);

    root->Placement().SetSecondPassRecursive(false);
    EXPECT_FALSE(root->Placement().HasShadow());
    EXPECT_FALSE(child->Placement().HasShadow());
    EXPECT_FALSE(near->Placement().HasShadow());
    EXPECT_FALSE(nearer->Placement().HasShadow());
}

// lone lists only itself as a level of detail, so placing it must not loop or fail. root's list
// holds itself, detail and an empty entry.
TEST_F(GameObjectTest, PlacementReachesTheLevelsOfDetail)
{
    CPGameObject* lone = MakeRoot("lone");
    lone->AddLod(CPObjectPtr(lone), 0);
    CPGameObject* root = MakeRoot("root");
    auto* detail = new CPGameObject("detail");
    root->AddLod(CPObjectPtr(root), 0);
    root->AddLod(CPObjectPtr(detail), 30);
    root->AddLod(CPObjectPtr(), 60);
    // The dirty flag is cleared first, so the later IsDirty check shows that placing the object
    // set it again.
    root->Placement().SetDirty(false);

    const Vector3 where{10.0f, -2.0f, 0.5f};
    const Quaternion turn{0.0f, 0.0f, 0.70710678f, 0.70710678f};
    root->SetPosition(where);
    root->SetRotation(turn);
    lone->SetPosition(where);

    // Position and rotation are copied to the level of detail, and the bounds of both objects are
    // marked invalid.
    EXPECT_EQ(root->GetPosition().x, 10.0f);
    EXPECT_EQ(detail->GetPosition().y, -2.0f);
    EXPECT_EQ(detail->GetRotation().w, turn.w);
    EXPECT_FALSE(root->Placement().IsBoundsValid());
    EXPECT_FALSE(detail->Placement().IsBoundsValid());
    EXPECT_TRUE(root->Placement().IsDirty());
    EXPECT_EQ(lone->GetPosition().x, 10.0f);
}

// Cases: with a kinematic body, only that body is moved, even when a rigid body is also present.
// The rigid body is moved only when no kinematic body exists, and with neither body the move must
// still pass. Bodies that are not moved keep their zero values.
TEST_F(GameObjectTest, PlacementMovesTheKinematicBodyElseTheRigidOne)
{
    struct Case {
        bool kinematic;
        bool rigid;
    };
    const Case cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    const Vector3 where{4.0f, 5.0f, 6.0f};
    const Quaternion turn{0.0f, 0.0f, 1.0f, 0.0f}; // half a turn about z
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kinematic " << c.kinematic << ", rigid " << c.rigid);
        PhKinematicBody kinematicBody;
        PhRigidBody rigidBody;
        CPGameObject* object = MakeRoot("crate");
        auto* physics = new CPPhysicData(object);
        physics->SetKinematicBody(c.kinematic ? &kinematicBody : nullptr);
        physics->SetRigidBody(c.rigid ? &rigidBody : nullptr);
        object->Parts().SetPhysicData(CPObjectPtr(physics));

        object->SetPosition(where);
        object->SetRotation(turn);

        const bool kinematicMoves = c.kinematic;
        const bool rigidMoves = c.rigid && !c.kinematic;
        EXPECT_EQ(kinematicBody.position.x, kinematicMoves ? 4.0f : 0.0f);
        EXPECT_EQ(kinematicBody.position.z, kinematicMoves ? 6.0f : 0.0f);
        // Half a turn about z flips the first rotation row.
        EXPECT_EQ(kinematicBody.rotationRows[0].x, kinematicMoves ? -1.0f : 1.0f);
        EXPECT_EQ(rigidBody.GetPos().y, rigidMoves ? 5.0f : 0.0f);
        EXPECT_EQ(rigidBody.orientation.z, rigidMoves ? 1.0f : 0.0f);
        // The stack-allocated bodies die at the end of the iteration, so the object holding them
        // is freed first and popped from roots.
        CPGameObject::DeleteTree(object);
        roots.pop_back();
    }
}

// Passing a script object as physic data is refused, and the earlier physic data stays in place;
// the stack-allocated script is never adopted.
TEST_F(GameObjectTest, PhysicDataMustBePhysicData)
{
    CPGameObject* object = MakeRoot("object");
    auto* physics = new CPPhysicData(object);
    object->Parts().SetPhysicData(CPObjectPtr(physics));

    CPScriptObject notPhysics;
    object->Parts().SetPhysicData(CPObjectPtr(&notPhysics));

    EXPECT_EQ(object->Parts().GetPhysicData(), physics);
}

// Three distinct animations are made, one of them registered under two names. Activation lists two
// tasks: the idle animation and the task render object, which starts because objects are visible
// by default.
TEST_F(GameObjectTest, DestroyingAnObjectDeletesWhatItOwnsAndTakesItsTasksOutOfTheKernel)
{
    int animationsDeleted = 0;
    auto* object = new CPGameObject("mill");
    auto* idle = new FakePartAnimation(&animationsDeleted);
    object->SetAnimation("idle", CPObjectPtr(idle));
    object->SetAnimation("spin", CPObjectPtr(idle)); // one animation, two names
    object->SetAnimation("stop", CPObjectPtr(new FakePartAnimation(&animationsDeleted)));
    object->Parts().SetRenderObject(CPObjectPtr(new FakePartAnimation(&animationsDeleted)),
                                    CPGameObject::kTaskObject);
    // The sanitized run reports the physics data if it is not deleted.
    object->Parts().SetPhysicData(CPObjectPtr(new CPPhysicData(object)));
    object->Activate(5000);
    ASSERT_EQ(kernel.GetTasks().size(), 2u);

    delete object;

    // The animation held under two names is deleted once, so the total is 3, not 4.
    EXPECT_EQ(animationsDeleted, 3);
    EXPECT_TRUE(kernel.GetTasks().empty());
    // Steps the kernel after the deletion; any task still listed would point to freed memory.
    kernel.StepTasks(0.02f);
}

// Five counted objects, linked through children and through level-of-detail lists that point back
// to root, to lod itself and to a grandchild. Each of the five must be destroyed exactly once,
// even though the tree was activated first.
TEST_F(GameObjectTest, DeleteTreeDeletesEveryObjectAndLevelOfDetailOnce)
{
    struct Counted : CPGameObject {
        Counted(const std::string& name, int* deletions) : CPGameObject(name), deletions(deletions) {}
        ~Counted() override { ++*deletions; }
        int* deletions;
    };
    int deletions = 0;
    auto* root = new Counted("root", &deletions);
    auto* child = new Counted("child", &deletions);
    auto* grandchild = new Counted("grandchild", &deletions);
    auto* lod = new Counted("lod", &deletions);
    auto* lodChild = new Counted("lodChild", &deletions);
    root->AddChild(CPObjectPtr(child));
    child->AddChild(CPObjectPtr(grandchild));
    lod->AddChild(CPObjectPtr(lodChild));
    root->AddLod(CPObjectPtr(root), 0);
    root->AddLod(CPObjectPtr(lod), 50);
    // Lists that lead back into the tree and round in a circle.
    lod->AddLod(CPObjectPtr(lod), 0);
    lod->AddLod(CPObjectPtr(root), 10);
    lod->AddLod(CPObjectPtr(grandchild), 20);
    root->Activate(5000);

    CPGameObject::DeleteTree(root);

    EXPECT_EQ(deletions, 5);
}

// Setting the same animation again under its own name deletes nothing. A different animation under
// that name deletes the old one. Replacing the task render object with a mesh object deletes the
// task object.
TEST_F(GameObjectTest, ReplacingAnAnimationOrRenderObjectDeletesTheOldOne)
{
    int deleted = 0;
    CPGameObject* object = MakeRoot("object");
    auto* first = new FakePartAnimation(&deleted);
    object->SetAnimation("walk", CPObjectPtr(first));
    object->SetAnimation("walk", CPObjectPtr(first));
    EXPECT_EQ(deleted, 0);
    object->SetAnimation("walk", CPObjectPtr(new FakePartAnimation(&deleted)));
    EXPECT_EQ(deleted, 1);

    object->Parts().SetRenderObject(CPObjectPtr(new FakePartAnimation(&deleted)), CPGameObject::kTaskObject);
    object->Parts().SetRenderObject(CPObjectPtr(new CPRenderObject(object)), CPGameObject::kMeshObject);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(object->Parts().GetRenderKind(), CPGameObject::kMeshObject);

    CPGameObject::DeleteTree(object);
    // Clears roots because the object was already freed; the final deletion counted is the walk
    // animation it still held, since the mesh render object is not a counted fake.
    roots.clear();
    EXPECT_EQ(deleted, 3);
}

// A fresh object takes its type name from "CPGameObject - " and its name. It is visible, pickable,
// shadowed, dirty and inactive, has no render object, and holds an identity rotation and world
// matrix.
TEST_F(GameObjectTest, NewObjectDefaults)
{
    CPGameObject* object = MakeRoot("barrel");

    EXPECT_EQ(object->GetTypeName(), "CPGameObject - barrel");
    EXPECT_EQ(object->GetObjectSize(), sizeof(CPGameObject));
    EXPECT_EQ(object->Parts().GetRenderKind(), CPGameObject::kNoRenderObject);
    EXPECT_EQ(object->Data().GetFlameEffect(), -1);
    EXPECT_EQ(object->Data().GetNumber(), 45);
    EXPECT_EQ(object->Data().GetColour(), 0xFF4E4E4Eu);
    EXPECT_EQ(object->GetTag(), 1);
    EXPECT_TRUE(object->IsVisible());
    EXPECT_TRUE(object->IsPickable());
    EXPECT_TRUE(object->Placement().HasShadow());
    EXPECT_TRUE(object->Placement().IsDirty());
    EXPECT_TRUE(object->Placement().IsBoundsValid());
    EXPECT_FALSE(object->IsActive());
    EXPECT_EQ(object->GetRotation().w, 1.0f);
    EXPECT_EQ(object->Placement().GetWorldMatrix().m[3][3], 1.0f);
    EXPECT_EQ(object->Placement().GetWorldMatrix().m[0][0], 1.0f);
}
