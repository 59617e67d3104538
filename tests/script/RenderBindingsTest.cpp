/*
 * Tests the script bindings for render objects, fading, music and drawing: LoadRenderObject,
 * GetChildObject, SetFade, PlayMusic and DrawDynamicObject. The fixture points the data root at a
 * scratch folder. Each test writes a one-triangle mesh file and a render description naming it
 * there, runs script chunks, and checks the renderer, the script globals and the state's adopted
 * trees. DrawDynamicObject only fills a render list once a test has handed that list to the
 * renderer as its scene object, and each test unsets it before the list on the stack goes away.
 * ImportOverride sets one service the bindings import to null for the rest of a scope, to show
 * that the binding still runs without raising an error.
 */
#include <string>

#include "../Render/MeshFileBytes.h"
#include "Render/AnimationCache.h"
#include "Render/EffectLibrary.h"
#include "Render/EffectManager.h"
#include "Render/MaterialLibrary.h"
#include "Render/PRender.h"
#include "Render/IVBlock.h"
#include "Render/RenderList.h"
#include "Render/RenderObjectLoader.h"
#include "Render/TextureLibrary.h"
#include "ScriptTestSupport.h"
#include "Sound/PMusic.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "script/ScriptImports.h"

namespace {

// Builds a mesh node holding one triangle: three zeroed vertices, two of them then moved to
// (1,0,0) and (0,1,0), and indexed 0, 1, 2.
meshbytes::PlainNode Triangle(const std::string& name)
{
    meshbytes::PlainNode node;
    node.name = name;
    CPMeshVertex corner{};
    node.vertices = {corner, corner, corner};
    node.vertices[1].position = {1, 0, 0};
    node.vertices[2].position = {0, 1, 0};
    node.indices = {0, 1, 2};
    return node;
}

// The renderer and what loading a scene needs, over a scratch data folder.
class RenderScriptTest : public ScriptTest {
  protected:
    void SetUp() override
    {
        // The tests write files under Data/Meshes and load them by bare name, such as 'rock.rdf',
        // through this root.
        folder.UseAsDataRoot();
        // The tests hand the renderer the scene list they look at.
        render.SetSceneObject(CPObjectPtr());
    }
    void TearDown() override
    {
        // The loaded trees go with the state, while the libraries still exist.
        host.reset();
        // Runs after the host is reset, so the default shadow material is set back to an empty
        // pointer only once the loaded trees are gone.
        render.SetDefaultShadowMaterial(CPObjectPtr());
    }

    ScratchFolder folder;
    // References bound to the engine's services when the fixture is built; the fixture does not
    // own them.
    platform::HeadlessGraphicsDevice& device = engine.device;
    CPRender& render = engine.services->Render();
    CPEffectLibrary& effects = engine.services->Effects();
    CPTextureLibrary& textures = engine.services->Textures();
    CPMaterialLibrary& materials = engine.services->Materials();
    CPAnimationCache& cache = engine.services->Animations();
    CPEffectManager& effectManager = engine.services->EffectManager();
    CPRenderObjectLoader& loader = engine.services->Loader();
};

} // namespace

TEST_F(RenderScriptTest, LoadRenderObjectHandsTheSceneToTheScriptWithOneReference)
{
    folder.Write("Data/Meshes/rock.msh", meshbytes::PlainFile({Triangle("Rock")}));
    folder.Write("Data/Meshes/rock.rdf", "mesh = rock.msh\n");
    ASSERT_TRUE(Run("rock = LoadRenderObject('rock.rdf', 0); missing = LoadRenderObject('none.rdf', 0)"))
        << log.Text();
    auto* rock = static_cast<CPObject*>(GlobalPointer("rock"));
    ASSERT_NE(rock, nullptr) << log.Text();
    // The script's handle is the only reference counted, though the host's adopted-trees list
    // checked below records the same object.
    EXPECT_EQ(rock->GetUseCount(), 1u);
    // Asking the root for the child named 'rock' gives back the root itself.
    ASSERT_TRUE(Run("child = GetChildObject(rock, 'rock')"));
    EXPECT_EQ(GlobalPointer("child"), rock);
    EXPECT_EQ(GlobalPointer("missing"), nullptr);
    // Only the tree that loaded is adopted; the failed load of none.rdf adds nothing and yields
    // nil.
    ASSERT_EQ(host->GetAdoptedTrees().size(), 1u);
    EXPECT_EQ(static_cast<CPObject*>(host->GetAdoptedTrees()[0]), rock);

    // The second argument is required: leaving it out is a Lua argument error, not a nil result.
    EXPECT_EQ(Error("LoadRenderObject('rock.rdf')"),
              "test:1: bad argument #2 to 'LoadRenderObject' (number expected, got no value)");
    // With no render object loader imported, the call still succeeds and yields nil.
    ImportOverride<&ScriptImports::loader> noRenderObjectLoader(nullptr);
    ASSERT_TRUE(Run("none = LoadRenderObject('rock.rdf', 0)"));
    EXPECT_EQ(GlobalPointer("none"), nullptr);
}

TEST_F(RenderScriptTest, SetFadeReachesTheRenderer)
{
    ASSERT_TRUE(Run("SetFade(0.25)"));
    // The fraction is scaled by the renderer's fade maximum: 0.25 with a maximum of 200 would give
    // 50.
    EXPECT_FLOAT_EQ(render.GetFade(), 0.25f * static_cast<float>(render.GetFadeMaximum()));
    ImportOverride<&ScriptImports::render> noRender(nullptr);
    // Without a renderer the call does nothing and raises no error.
    EXPECT_TRUE(Run("SetFade(0.5)"));
}

TEST_F(ScriptTest, PlayMusicPlaysTheTrackLooping)
{
    ScratchFolder folder;
    folder.UseAsDataRoot();
    CPMusic music;
    // The binding must hand this player the file name unchanged and switch looping on.
    ImportOverride<&ScriptImports::music> installedMusicPlayer(&music);
    ASSERT_TRUE(Run("PlayMusic('theme.mp3')"));
    EXPECT_EQ(music.GetName(), "theme.mp3");
    EXPECT_TRUE(music.IsLooping());
    // A second override with null holds until the end of the test; the call must still succeed.
    ImportOverride<&ScriptImports::music> noMusicPlayer(nullptr);
    EXPECT_TRUE(Run("PlayMusic('theme.mp3')"));
}

TEST_F(RenderScriptTest, DrawDynamicObjectPutsTheVisibleTreeIntoTheFramesList)
{
    folder.Write("Data/Meshes/rock.msh", meshbytes::PlainFile({Triangle("Rock")}));
    folder.Write("Data/Meshes/rock.rdf", "mesh = rock.msh\n");
    // Drawing, with nil too, succeeds even though the renderer has no scene list.
    ASSERT_TRUE(
        Run("rock = LoadRenderObject('rock.rdf', 0); DrawDynamicObject(rock); DrawDynamicObject(nil)"))
        << log.Text();
    // No scene list yet: nothing to add to.
    CPRenderList list(&render);
    render.SetSceneObject(CPObjectPtr(&list));
    ASSERT_TRUE(Run("DrawDynamicObject(rock)"));
    // One call with one visible tree gives exactly one batch holding one renderable.
    ASSERT_EQ(list.GetFrameBatches().size(), 1u) << log.Text();
    EXPECT_EQ(list.GetFrameBatches()[0]->GetRenderables().size(), 1u);
    // ClearFrame empties the frame, so the next check counts only what the next call adds.
    list.ClearFrame();
    // A hidden tree is skipped, so not even an empty batch is made.
    ASSERT_TRUE(Run("SetVisible(rock, false); DrawDynamicObject(rock)"));
    EXPECT_TRUE(list.GetFrameBatches().empty());
    render.SetSceneObject(CPObjectPtr());
}

// Several objects in one call are each drawn, whatever lies between them
// (nil, a number, a hidden tree), as the race draws its lying bonuses.
TEST_F(RenderScriptTest, DrawDynamicObjectDrawsEveryObjectGiven)
{
    folder.Write("Data/Meshes/rock.msh", meshbytes::PlainFile({Triangle("Rock")}));
    folder.Write("Data/Meshes/rock.rdf", "mesh = rock.msh\n");
    ASSERT_TRUE(Run("a = LoadRenderObject('rock.rdf', 0); b = LoadRenderObject('rock.rdf', 0);"
                    "c = LoadRenderObject('rock.rdf', 0); SetVisible(c, false)"))
        << log.Text();
    CPRenderList list(&render);
    render.SetSceneObject(CPObjectPtr(&list));
    // Counts renderables across all batches, so the check does not depend on how a call groups
    // them.
    const auto drawn = [&list] {
        std::size_t count = 0;
        for (const auto& batch : list.GetFrameBatches())
            count += batch->GetRenderables().size();
        return count;
    };
    // In the third case nil and 5 are skipped, c is hidden, and a and b are drawn, which gives 2.
    const struct {
        const char* call;
        std::size_t drawn;
    } cases[] = {
        {"DrawDynamicObject()", 0},
        {"DrawDynamicObject(a, b)", 2},
        {"DrawDynamicObject(nil, a, 5, c, b)", 2},
        {"DrawDynamicObject(a, nil)", 1},
    };
    for (const auto& c : cases) {
        // Cleared before each case so the counts of earlier cases do not add up.
        list.ClearFrame();
        ASSERT_TRUE(Run(c.call)) << c.call << log.Text();
        EXPECT_EQ(drawn(), c.drawn) << c.call;
    }
    list.ClearFrame();
    // The renderer is unset before the list on the stack is destroyed, so it keeps no pointer to
    // it.
    render.SetSceneObject(CPObjectPtr());
}
