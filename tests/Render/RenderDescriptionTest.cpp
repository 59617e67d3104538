/*
 * Checks how the loader turns the lines under a part's section in a scene file into render state
 * on that part's game object: material, shadow and fire materials, flags, text, script, static
 * mesh or vertex effects, and part animations. LoadPart writes a one-triangle mesh and a scene for
 * it into a LoaderWorld and loads it. Materials are compared by pointer with what world.Material
 * gives for the expected effect, textures and type.
 */
#include <gtest/gtest.h>

#include "LoaderWorld.h"
#include "Render/AnimatedObject.h"
#include "Render/Light.h"
#include "Render/PRender.h"
#include "Render/PartAnimation.h"
#include "Render/RenderObject.h"
#include "Render/Sprite.h"
#include "Render/VertexEffect.h"
#include "core/ScriptObject.h"

namespace {

// A scene of one triangle part named "part" with the description lines.
CPGameObject* LoadPart(LoaderWorld& world, const std::string& lines, int option = 0)
{
    // The option goes straight to Load; the first test shows it reaching the material type.
    world.Mesh("m.msh", meshbytes::PlainFile({TriangleNode("part")}));
    world.Scene("s.rdf", "mesh = m.msh\n[part]\n" + lines);
    return world.Load("s.rdf", option);
}

CPObjectPtr MaterialOf(CPGameObject* object)
{
    CPObjectPtr material;
    // The material comes back through an out parameter of the part's render object.
    object->Parts().GetRenderObject().As<CPRenderObject>()->GetMaterial(material);
    return material;
}

// A part-animation track of three keys moving along x.
std::string TrackBytes(const std::string& name)
{
    // A track is the name's length as an int, the name without terminator, a key count of 3, then
    // per key a float of 1 and twelve floats as three rows of four. The key's x sits in the fourth
    // column of the first row, so key 2 reads back as 2 in m[3][0].
    meshbytes::Writer w;
    w.Int(static_cast<std::int32_t>(name.size())).Raw(name.data(), name.size()).Int(3);
    for (int key = 0; key < 3; ++key) {
        w.Float(1.0f);
        const float rows[12] = {1, 0, 0, float(key), 0, 1, 0, 0, 0, 0, 1, 0};
        w.Raw(rows, sizeof(rows));
    }
    return w.bytes;
}

} // namespace

TEST(RenderDescription, MaterialFromEffectTexturesAndType)
{
    LoaderWorld world;
    CPGameObject* bare = LoadPart(world, "", 20);
    ASSERT_NE(bare, nullptr);
    // No effect, one empty texture name, the option alone.
    EXPECT_EQ(MaterialOf(bare).Get(), world.Material("", {""}, 20));

    // Texture slots are ordered by number, not by line order, so 1, 3, 2 still gives a, b, c; type
    // 3 and option 20 combine into 23.
    CPGameObject* full = LoadPart(world,
                                  "effectfile = car.fx\ntexturefile1 = a.tga\ntexturefile3 = c.tga\n"
                                  "texturefile2 = b.tga\ntype = 3\n",
                                  20);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(MaterialOf(full).Get(), world.Material("car.fx", {"a.tga", "b.tga", "c.tga"}, 23));
}

TEST(RenderDescription, ShadowMaterialIsChosenBeforeTheShadowFlagIsRead)
{
    LoaderWorld world;
    // The default must be in place before loading, as the car.fx part takes it.
    world.files.render.SetDefaultShadowMaterial(world.Material("default_shadow.fx", {""}, 0));
    struct Case {
        const char* lines;
        CPMaterial* expected;
        bool shadow;
    };
    // holey.fx maps to holey_shadow.fx with the part's first texture and type 16, car.fx falls
    // back to the default, and shadow = 0 clears only the flag, since the material was already
    // chosen.
    const Case cases[] = {
        {"effectfile = holey.fx\ntexturefile1 = leaf.tga\n",
         world.Material("holey_shadow.fx", {"leaf.tga"}, 16), true},
        {"effectfile = car.fx\n", world.Material("default_shadow.fx", {""}, 0), true},
        {"effectfile = holey.fx\nshadow = 0\n", world.Material("holey_shadow.fx", {""}, 16), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        CPGameObject* part = LoadPart(world, c.lines);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Parts().GetShadowMaterial().Get(), c.expected);
        EXPECT_EQ(part->Placement().HasShadow(), c.shadow);
    }

    // A sprite starts without the shadow flag: no shadow material at all.
    world.Scene("glow.rdf", "mesh = empty\nsprite = glow,0,0,0,1,,0,0,0,\n[glow]\neffectfile = holey.fx\n");
    CPGameObject* root = world.Load("glow.rdf");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(Child(root, 0)->Parts().GetShadowMaterial());
}

TEST(RenderDescription, FlagsTextAndFlame)
{
    LoaderWorld world;
    // Text is stored lowercased, collision = 0 makes the part unpickable, and the unknown key does
    // not stop the load.
    CPGameObject* part =
        LoadPart(world, "visible = 0\ncollision = 0\nparam = Left Door\nflametype = 2\nunknown = 5\n");
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->IsVisible());
    EXPECT_FALSE(part->IsPickable());
    EXPECT_EQ(part->Data().GetText(), "left door");
    EXPECT_EQ(part->Data().GetFlameEffect(), 2);

    // Without these keys a part is visible, pickable and has flame effect -1.
    CPGameObject* plain = LoadPart(world, "");
    EXPECT_TRUE(plain->IsVisible());
    EXPECT_TRUE(plain->IsPickable());
    EXPECT_EQ(plain->Data().GetFlameEffect(), -1);
}

TEST(RenderDescription, FireMaterialWhenTheFireTextureExists)
{
    LoaderWorld world;
    world.files.WriteTexture("rock_fire.tga", renderfiles::Tga(1, 1, 0xFFFF0000));
    world.files.WriteTexture("bare_fire.tga", renderfiles::Tga(1, 1, 0xFFFF0000));
    struct Case {
        const char* lines;
        const char* fire; // "" when there is none
    };
    // The fire texture is the first texture's name with _fire before .tga, with .tga added when
    // the name has none. It is used only when that file exists, so sand gets no fire material.
    const Case cases[] = {
        {"texturefile1 = rock.tga\n", "rock_fire.tga"},
        {"texturefile1 = bare\n", "bare_fire.tga"},
        {"texturefile1 = sand.tga\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        CPGameObject* part = LoadPart(world, c.lines);
        ASSERT_NE(part, nullptr);
        CPMaterial* expected = *c.fire ? world.Material("holey.fx", {c.fire}, 20) : nullptr;
        EXPECT_EQ(part->Parts().GetFireMaterial().Get(), expected);
    }
}

TEST(RenderDescription, ShadowTexturesNeedBothTheTextureAndTheEffect)
{
    LoaderWorld world;
    world.files.WriteTexture("shadows/part_sh.tga", renderfiles::Tga(1, 1, 0xFF000000));
    world.files.WriteEffect("car_sh.fx", "technique T { pass P { } }\n");
    world.Mesh("m.msh", meshbytes::PlainFile({TriangleNode("part"), TriangleNode("other")}));
    // shadowtextures gives a folder, a texture suffix and an effect suffix. Part finds
    // shadows/part_sh.tga and car_sh.fx, so its effect becomes car_sh.fx and the texture joins
    // second with a backslash path; other has no texture and keeps car.fx.
    world.Scene("s.rdf", "mesh = m.msh\nshadowtextures = shadows,_sh.tga,_sh.fx\n"
                         "[part]\neffectfile = car.fx\ntexturefile1 = a.tga\n"
                         "[other]\neffectfile = car.fx\ntexturefile1 = a.tga\n");
    world.Scene("short.rdf",
                "mesh = m.msh\nshadowtextures = shadows,_sh.tga,_sh.fx\n[part]\neffectfile = fx\n");

    CPGameObject* root = world.Load("s.rdf");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(MaterialOf(Child(root, 0)).Get(),
              world.Material("car_sh.fx", {"a.tga", "shadows\\part_sh.tga"}, 0));
    EXPECT_EQ(MaterialOf(Child(root, 1)).Get(),
              world.Material("car.fx", {"a.tga"}, 0)); // no texture of its own

    // An effect name shorter than its extension is left as it is.
    CPGameObject* shortRoot = world.Load("short.rdf");
    ASSERT_NE(shortRoot, nullptr);
    EXPECT_EQ(MaterialOf(Child(shortRoot, 0)).Get(), world.Material("fx", {""}, 0));
}

TEST(RenderDescription, ScriptObjectByRegisteredName)
{
    LoaderWorld world;
    CPScriptObject script;
    // Lookup ignores case, so DoorScript finds the object registered as doorscript; an unknown
    // name leaves no script and is logged.
    world.registry.Register("doorscript", "level", &script);
    CPGameObject* part = LoadPart(world, "script = DoorScript\n");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetScriptObject(), &script);
    EXPECT_EQ(part->GetTag(), 0);

    CPGameObject* lost = LoadPart(world, "script = nobody\n");
    EXPECT_EQ(lost->GetScriptObject(), nullptr);
    EXPECT_TRUE(world.files.log.Contains("\"nobody\", which is not registered"));
}

TEST(RenderDescription, StaticMeshUnlessTheGeometryHasVertexEffects)
{
    LoaderWorld world;
    // Without vertex effects the render object is disabled and uses the static mesh the renderer
    // keeps under the mesh file name joined to the part name, here m.mshpart, and the tag is 1.
    CPGameObject* still = LoadPart(world, "");
    ASSERT_NE(still, nullptr);
    auto* mesh = still->Parts().GetRenderObject().As<CPRenderObject>();
    EXPECT_TRUE(mesh->IsDisabled());
    EXPECT_EQ(mesh->GetName(), "m.mshpart");
    ASSERT_NE(mesh->GetStaticMesh(), nullptr);
    EXPECT_EQ(mesh->GetStaticMesh(), world.files.render.FindStaticMesh("m.mshpart"));
    EXPECT_EQ(still->GetTag(), 1);

    // Effects split at semicolons and their names ignore case. The one-value movingtex is logged
    // and dropped, the two-value form kept, and bogus is absent too, so two effects remain, no
    // static mesh is made and the tag is 0.
    CPGameObject* moving = LoadPart(world, "vertexeffect = Fade 2;movingtex 0.5;movingtex 0.1,0.2;bogus 1\n");
    ASSERT_NE(moving, nullptr);
    auto* effects = moving->Parts().GetRenderObject().As<CPRenderObject>();
    EXPECT_FALSE(effects->IsDisabled());
    EXPECT_EQ(effects->GetStaticMesh(), nullptr);
    EXPECT_TRUE(effects->HasEffects());
    EXPECT_EQ(effects->GetEffects().GetSize(), 2u); // fade and the whole movingtex
    EXPECT_EQ(moving->GetTag(), 0);
    EXPECT_TRUE(world.files.log.Contains("\"movingtex 0.5\""));
}

TEST(RenderDescription, SpritesKeepTheirTagWithEffectsAndLightsTakeNone)
{
    LoaderWorld world;
    // A sprite with effects keeps tag 1, unlike a mesh part with effects.
    world.Scene("e.rdf", "mesh = empty\nsprite = glow,0,0,0,1,,0,0,0,\n[glow]\nvertexeffect = fade 1\n");
    CPGameObject* root = world.Load("e.rdf");
    ASSERT_NE(root, nullptr);
    CPGameObject* glow = Child(root, 0);
    auto* sprite = glow->Parts().GetRenderObject().As<CPSprite>();
    EXPECT_TRUE(sprite->HasEffects());
    EXPECT_EQ(sprite->GetEffects().GetSize(), 1u);
    EXPECT_EQ(glow->GetTag(), 1);

    CPGameObject light("lamp");
    light.Parts().SetRenderObject(new CPLight(), CPGameObject::kLight);
    // The light takes its description straight from ReadRenderDescription: visible = 0 is applied
    // and the tag stays 1.
    SceneSection description = {{"vertexeffect", "fade 1"}, {"visible", "0"}};
    world.loader.ReadRenderDescription(&light, description, 0);
    EXPECT_FALSE(light.IsVisible());
    EXPECT_EQ(light.GetTag(), 1);
}

TEST(RenderDescription, PartAnimationsGoToEveryPartOfTheirName)
{
    LoaderWorld world;
    meshbytes::Writer file;
    // The file starts with its track count and holds three tracks back to back.
    file.Int(3);
    file.Raw(TrackBytes("Door").data(), TrackBytes("Door").size());
    file.Raw(TrackBytes("lid").data(), TrackBytes("lid").size());
    file.Raw(TrackBytes("nowhere").data(), TrackBytes("nowhere").size());
    world.File("Data/Animations/open.pan", file.bytes);

    meshbytes::PlainNode car = TriangleNode("car");
    meshbytes::PlainNode box = TriangleNode("box");
    box.children = {TriangleNode("door")};
    car.children = {TriangleNode("door"), box};
    world.Mesh("car.msh", meshbytes::PlainFile({car}));
    // Each animation entry pairs a name with a file, entries split at semicolons; open.pan is read
    // from Data/Animations.
    world.Scene("car.rdf", "mesh = car.msh\n[car]\nanimation = open,open.pan;idle,missing.pan\n");

    CPGameObject* root = world.Load("car.rdf");
    ASSERT_NE(root, nullptr);
    CPGameObject* first = Child(root, 0);
    CPGameObject* second = Child(Child(root, 1), 0);
    // Door matches both door parts regardless of case; lid and nowhere match none. Each door gets
    // its own track owned by that door, while the root and box get none.
    for (CPGameObject* door : {first, second}) {
        ASSERT_EQ(door->Parts().GetAnimations().count("open"), 1u);
        auto* track = door->Parts().GetAnimations().at("open").As<CPPartAnimation>();
        EXPECT_EQ(track->GetOwner(), door);
        ASSERT_EQ(track->GetKeys().size(), 3u);
        EXPECT_FLOAT_EQ(track->GetKeys()[2].m[3][0], 2.0f); // the stored row's t ends in row 3
        EXPECT_EQ(door->GetTag(), 0);
    }
    EXPECT_NE(first->Parts().GetAnimations().at("open"), second->Parts().GetAnimations().at("open"));
    EXPECT_TRUE(root->Parts().GetAnimations().empty());
    EXPECT_TRUE(Child(root, 1)->Parts().GetAnimations().empty());
}
