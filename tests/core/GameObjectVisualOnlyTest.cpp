/*
 * Builds three copies of a car-like tree that differ only in the exhaust child: none, visual only,
 * or solid. The tests check that a visual-only child leaves the own and tree boxes of every
 * ancestor exactly as the bare car has them, while the solid one changes them. They also check
 * that rays behave as though the visual child were absent, and that a copy made through Build
 * keeps the flag. Each Car hands its root to DeleteTree when destroyed.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/RayQuery.h"
#include "support/MathExpect.h"

namespace {

// A car-like tree: a body with a part box and an oriented box, turned and
// moved, with one more child hung behind it when asked (an exhaust's
// emitter, 0.5 half size, reaching well past the tail).
struct Car {
    // tail takes one of kNone, kVisual or kSolid. Any value other than kNone adds the exhaust, and
    // only kVisual marks it visual only.
    explicit Car(int tail)
    {
        root = new CPGameObject("car");
        root->Placement().SetShadow(false);
        root->SetBoundingBox(CPBoundingBox({0.0f, 0.0f, 0.5f}, {1.0f, 2.0f, 0.5f}));
        root->SetRotation({0.0f, 0.0f, 0.38268343f, 0.92387953f});
        root->SetPosition({20.0f, -5.0f, 1.0f});
        body = new CPGameObject("body");
        body->Placement().SetShadow(false);
        body->SetBoundingBox(CPBoundingBox({0.0f, 0.0f, 0.5f}, {0.9f, 1.9f, 0.5f}));
        body->Placement().GetPartBoxes().emplace_back(Vector3{0.0f, 0.0f, 0.5f}, Vector3{0.9f, 1.9f, 0.5f});
        root->AddChild(CPObjectPtr(body));
        if (tail != kNone) {
            auto* pipe = new CPGameObject("exhaust");
            pipe->Placement().SetShadow(false);
            // kSolid sets false here, so the solid and visual cars differ in this flag alone; that
            // is what lets the tests set one against the other.
            pipe->Placement().SetVisualOnly(tail == kVisual);
            pipe->SetBoundingBox(CPBoundingBox({0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}));
            pipe->Placement().GetPartBoxes().emplace_back(Vector3{0.0f, 0.0f, 0.0f},
                                                          Vector3{0.5f, 0.5f, 0.5f});
            // In body space the pipe's box spans y 1.9 to 2.9 (2.4 ± 0.5), while the body's spans
            // -1.9 to 1.9, so a solid pipe must widen the boxes.
            pipe->SetPosition({0.5f, 2.4f, 0.3f});
            body->AddChild(CPObjectPtr(pipe));
        }
        // UpdateBounds runs once, after the whole tree is assembled and placed, so the boxes the
        // tests read include every child; moving the car needs another call, as the first test
        // makes.
        root->UpdateBounds();
    }
    ~Car() { CPGameObject::DeleteTree(root); }

    static constexpr int kNone = 0;
    static constexpr int kVisual = 1;
    static constexpr int kSolid = 2;
    CPGameObject* root = nullptr;
    CPGameObject* body = nullptr;
};

// A tolerance of zero: the visual-only child must leave every corner, centre and half size exactly
// equal, not merely close.
bool SameBox(const AxisBox& a, const AxisBox& b)
{
    return Near(a.minimum, b.minimum, 0.0f) && Near(a.maximum, b.maximum, 0.0f) &&
           Near(a.centre, b.centre, 0.0f) && Near(a.halfSize, b.halfSize, 0.0f);
}

// Fires a ray and reports the name of what it hit ("" for nothing) and how
// far it got.
std::string Hit(CPGameObject& root, const Vector3& origin, const Vector3& direction, float& length)
{
    RayQuery ray;
    ray.origin = origin;
    ray.direction = direction;
    ray.length = 100.0f;
    // The length is read back whether or not the ray hit, so the tests also compare how far a
    // missing ray got.
    const bool hit = root.IntersectRay(ray);
    length = ray.length;
    auto* object = ray.hitObject.As<CPGameObject>();
    // A name comes back only when IntersectRay reported a hit and the hit object is a
    // CPGameObject; anything else gives the empty string.
    return hit && object ? object->GetName() : std::string();
}

} // namespace

TEST(GameObjectVisualOnlyTest, AnEffectChildLeavesTheBoxesOfEveryAncestorAsTheyWere)
{
    Car bare(Car::kNone);
    Car smoking(Car::kVisual);
    Car solid(Car::kSolid);

    // Own and tree boxes of both ancestors must match the bare car's, which has no exhaust at all.
    EXPECT_TRUE(SameBox(bare.root->Placement().GetOwnBox(), smoking.root->Placement().GetOwnBox()));
    EXPECT_TRUE(SameBox(bare.root->Placement().GetTreeBox(), smoking.root->Placement().GetTreeBox()));
    EXPECT_TRUE(SameBox(bare.body->Placement().GetOwnBox(), smoking.body->Placement().GetOwnBox()));
    EXPECT_TRUE(SameBox(bare.body->Placement().GetTreeBox(), smoking.body->Placement().GetTreeBox()));
    // The same child as a real part does widen them: the test would see it.
    EXPECT_FALSE(SameBox(bare.root->Placement().GetOwnBox(), solid.root->Placement().GetOwnBox()));
    EXPECT_FALSE(SameBox(bare.root->Placement().GetTreeBox(), solid.root->Placement().GetTreeBox()));

    // Still placed with the car: the smoke leaves from the pipe.
    EXPECT_TRUE(Near(smoking.body->Tree().GetChildAt(0)->Placement().GetWorldMatrix(),
                     solid.body->Tree().GetChildAt(0)->Placement().GetWorldMatrix()));

    // Moving the car keeps them equal.
    for (Car* car : {&bare, &smoking}) {
        // Only bare and smoking move, and their bounds are computed again, so the exclusion must
        // hold after a fresh update at a new place and not only at construction.
        car->root->SetPosition({-3.0f, 40.0f, 2.0f});
        car->root->UpdateBounds();
    }
    EXPECT_TRUE(SameBox(bare.root->Placement().GetOwnBox(), smoking.root->Placement().GetOwnBox()));
    EXPECT_TRUE(SameBox(bare.root->Placement().GetTreeBox(), smoking.root->Placement().GetTreeBox()));
}

TEST(GameObjectVisualOnlyTest, RaysPassThroughAnEffectChild)
{
    Car bare(Car::kNone);
    Car smoking(Car::kVisual);
    Car solid(Car::kSolid);
    // The pipe's world position is taken from the solid car; the first test showed the visual pipe
    // sits at the same world matrix.
    const Matrix4& pipeWorld = solid.body->Tree().GetChildAt(0)->Placement().GetWorldMatrix();
    // The translation is read from row 3 of the world matrix.
    const Vector3 pipe{pipeWorld.m[3][0], pipeWorld.m[3][1], pipeWorld.m[3][2]};

    struct Ray {
        Vector3 origin;
        Vector3 direction;
    };
    // Down onto the pipe, down onto the body's middle, and one that misses.
    const Ray rays[] = {{{pipe.x, pipe.y, pipe.z + 10.0f}, {0.0f, 0.0f, -1.0f}},
                        {{20.0f, -5.0f, 10.0f}, {0.0f, 0.0f, -1.0f}},
                        {{40.0f, 40.0f, 10.0f}, {0.0f, 0.0f, -1.0f}}};
    // For each ray, the bare and visual cars must return the same name (or none) and the same
    // length, so the ray aimed down at the pipe must act as if it weren't there.
    for (const Ray& ray : rays) {
        float bareLength = 0.0f;
        float smokingLength = 0.0f;
        EXPECT_EQ(Hit(*bare.root, ray.origin, ray.direction, bareLength),
                  Hit(*smoking.root, ray.origin, ray.direction, smokingLength));
        EXPECT_EQ(bareLength, smokingLength);
    }
    float length = 0.0f;
    // The check against the solid car shows that the first ray really meets the pipe, so the equal
    // results above are not a miss by chance.
    EXPECT_EQ(Hit(*solid.root, rays[0].origin, rays[0].direction, length), "exhaust");
}

TEST(GameObjectVisualOnlyTest, ACopyOfTheCarKeepsItsEffectChildSeenOnly)
{
    Car smoking(Car::kVisual);
    Car bare(Car::kNone);
    auto* copy = new CPGameObject("copy");
    // Rotation and position are set by hand after Build, and the bounds are then updated, so the
    // copy's boxes can be compared with the bare root's.
    copy->Build(CPObjectPtr(smoking.root));
    copy->SetRotation(smoking.root->GetRotation());
    copy->SetPosition(smoking.root->GetPosition());
    copy->UpdateBounds();
    // Child 0 of child 0 is the path root, body, exhaust laid down in Car.
    const CPGameObject* pipe = copy->Tree().GetChildAt(0)->Tree().GetChildAt(0);
    EXPECT_TRUE(pipe->Placement().IsVisualOnly());
    EXPECT_TRUE(SameBox(copy->Placement().GetOwnBox(), bare.root->Placement().GetOwnBox()));
    EXPECT_TRUE(SameBox(copy->Placement().GetTreeBox(), bare.root->Placement().GetTreeBox()));
    CPGameObject::DeleteTree(copy);
}
