// Scene description files: the entry point of the loader and its three
// modes (animated, empty and mesh objects) with the sprites, lights,
// particle systems, levels of detail and line data they add.
#include "Render/RenderObjectLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Render/Light.h"
#include "Render/MeshRecords.h"
#include "Render/ParticleSystem.h"
#include "Render/Sprite.h"
#include "core/FileReader.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/Log.h"
#include "core/StringUtils.h"

namespace {

// Every scene, mesh and animated-mesh file name is joined to this folder, so names inside scene
// files are relative to it: "tree.rdf" opens "Data\Meshes\tree.rdf".
const char kMeshFolder[] = "Data\\Meshes\\";
// Loaded in place of a scene file that cannot be read; LoadScene passes isFallback=true for it, so
// a second failure ends the chain after one step instead of recursing.
const char kFallbackScene[] = "wrong.rdf";

// Set and read only through SetRenderObjectLoader and GetRenderObjectLoader below; nothing in this
// file deletes it.
CPRenderObjectLoader* g_loader = nullptr;

// atof gives 0 for text that does not start with a number, so a malformed field reads as 0.0f and
// raises no error.
float FloatField(const std::vector<std::string>& fields, std::size_t index)
{
    return static_cast<float>(std::atof(Field(fields, index).c_str()));
}

// Reads three consecutive fields as x, y, z; with first=1 it takes fields 1, 2 and 3. Sprite
// positions start at field 1, particle positions at 2 and light positions at 3.
Vector3 VectorField(const std::vector<std::string>& fields, std::size_t first)
{
    return {FloatField(fields, first), FloatField(fields, first + 1), FloatField(fields, first + 2)};
}

// A part that found no parent belongs to nobody: it goes at once.
void Attach(CPGameObject* parent, CPGameObject* object, const char* kind)
{
    if (parent) {
        parent->AddChild(object);
        return;
    }
    LogLine(std::string("The ") + kind + " \"" + object->GetName() +
            "\" has no parent in the scene; left out");
    // The object was made by the caller and is in no tree, so it is deleted here with its subtree;
    // the caller must not use the pointer after this call.
    CPGameObject::DeleteTree(object);
}

// Case-insensitive test of the last three characters: "Car.P3D" gives true, "p3" gives false
// because it is shorter than three, and no dot is needed, so "abcp3d" also counts.
bool EndsWithP3d(const std::string& name)
{
    if (name.size() < 3)
        return false;
    std::string tail = name.substr(name.size() - 3);
    return ToLowerString(tail) == "p3d";
}

// Exact, case-sensitive names; AddParticleSystems skips particle systems with these names when the
// weather setting is 0.
bool IsSnow(const std::string& name) { return name == "snow" || name == "snow2" || name == "snow3"; }

} // namespace

// Whatever SetRenderObjectLoader stored last, null before the first call.
CPRenderObjectLoader* GetRenderObjectLoader() { return g_loader; }
void SetRenderObjectLoader(CPRenderObjectLoader* loader) { g_loader = loader; }

// Also the entry for nested level-of-detail loads, so a nested success clears the fault text as
// well; a failed load keeps the text that Fault set inside it.
CPObjectPtr CPRenderObjectLoader::LoadRenderObject(const std::string& name, int option)
{
    CPObjectPtr root = LoadScene(name, option, false);
    if (root)
        m_lastFault.clear();
    return root;
}

// Returning the empty pointer lets each failure path record its reason and leave in one statement.
CPObjectPtr CPRenderObjectLoader::Fault(const std::string& fault)
{
    m_lastFault = fault;
    return CPObjectPtr();
}

CPObjectPtr CPRenderObjectLoader::LoadScene(const std::string& name, int option, bool isFallback)
{
    CPFileReader reader(kMeshFolder + name, false);
    if (Failed(reader.Load())) {
        // Shadow-texture mode is cleared on every way out of LoadScene, this one included;
        // AddLevelsOfDetail saves and restores it around a nested load so the outer scene keeps
        // its own mode.
        m_shadowTextureMode = false;
        if (isFallback) {
            LogLine(std::string("The stand-in scene \"") + kFallbackScene + "\" cannot be read either");
            return CPObjectPtr();
        }
        LogLine("Scene file \"" + name + "\" cannot be read; \"" + kFallbackScene + "\" stands in");
        // The fallback is loaded with isFallback true, so if it cannot be read either, the branch
        // above returns at once.
        CPObjectPtr standIn = LoadScene(kFallbackScene, option, true);
        // The text set here replaces any fault the fallback's own build recorded, and names both
        // the requested file and the fallback.
        if (!standIn)
            return Fault("the scene file \"" + std::string(kMeshFolder) + name +
                         "\" cannot be read, and its stand-in \"" + kFallbackScene + "\" gives nothing");
        return standIn;
    }

    SceneFile scene;
    scene.name = name;
    ParseSceneFile(reinterpret_cast<const char*>(reader.GetData()), static_cast<int>(reader.GetDataSize()),
                   scene);

    // The value is split on commas into folder, texture suffix and effect suffix; for
    // "shad,_s.tga,_s.fx" ChooseMaterials then looks for "shad\<part>_s.tga" with an effect ending
    // in "_s.fx".
    if (!scene.shadowTextures.empty()) {
        const std::vector<std::string> fields = SplitFields(scene.shadowTextures, ",");
        m_shadowTextureFolder = Field(fields, 0);
        m_shadowTextureSuffix = Field(fields, 1);
        m_shadowEffectSuffix = Field(fields, 2);
        m_shadowTextureMode = true;
    }

    // The lower-cased name stays on the stack only while the tree is built, so AddLevelsOfDetail
    // can refuse a level of detail that names a scene already being loaded.
    std::string loading = name;
    m_loading.push_back(ToLowerString(loading));
    const std::vector<std::string> description = SplitFields(scene.description, ";");
    CPObjectPtr root;
    // Field 0 of the ';'-separated description picks the mode: "anim" builds an animated object, a
    // mesh entry of "empty" builds a part with no render object, and anything else reads the mesh
    // file.
    if (Field(description, 0) == "anim")
        root = BuildAnimated(scene, description, option);
    else if (scene.meshEntry == "empty")
        root = BuildEmpty(scene, option);
    else
        root = BuildMesh(scene, option);
    m_loading.pop_back();

    // Only a built root takes the description, and only when the scene file gave one.
    if (auto* object = root.As<CPGameObject>()) {
        if (!scene.description.empty()) {
            // An animated object's list of animations stands where a
            // description's file name would; it names no file, so its
            // absence is no fault to report.
            object->Data().SetDescriptionFile(scene.description);
            // The flag tells LoadDescription that the text is the animated mode's list of
            // animations.
            object->LoadDescription(Field(description, 0) == "anim");
        }
    }
    m_shadowTextureMode = false;
    return root;
}

// --- Modes -------------------------------------------------------------------

CPObjectPtr CPRenderObjectLoader::BuildAnimated(const SceneFile& scene,
                                                const std::vector<std::string>& description, int option)
{
    CPObjectPtr root;
    // Field 0 is "anim"; each later field is "animationName,meshFile". With
    // "anim;walk,a.msh;run,b.msh", a.msh builds the tree and b.msh adds the "run" animation to its
    // nodes by name.
    for (std::size_t i = 1; i < description.size(); ++i) {
        const std::vector<std::string> entry = SplitFields(description[i], ",");
        const std::string& animationName = Field(entry, 0);
        // Kept in a member so the node readers and GetAnimatedMeshFile can see which file is being
        // read.
        m_animatedMeshFile = Field(entry, 1);
        // Until one file has produced a root, each entry is tried as the first; an entry that
        // fails is skipped and the next one is tried in its place.
        if (!root) {
            ReadFirstAnimatedFile(animationName, scene, option, root);
            continue;
        }
        CPFileReader reader(kMeshFolder + m_animatedMeshFile, false);
        if (Failed(reader.Load()))
            continue;
        // A later file must hold the two header words and the root's name before its node data.
        if (!meshfile::HasBytes(reader, 8 + meshfile::kNameBytes, "header", "(root)"))
            continue;
        reader.ReadInt();
        reader.ReadInt();
        meshfile::SkipBytes(reader, meshfile::kNameBytes); // the root is the tree's own root
        // On a corrupt node the animations already added stay, the rest of this file is dropped,
        // and the loop goes on to the next entry.
        if (!AddNodeAnimations(root, reader, animationName))
            LogLine("The animations of \"" + m_animatedMeshFile + "\" for \"" + scene.name +
                    "\" stop at the corrupt node");
        root.As<CPGameObject>()->UpdateBounds();
    }
    auto* object = root.As<CPGameObject>();
    // This is reached only when no entry gave a first file.
    if (!object) {
        LogLine("Animated scene \"" + scene.name + "\" has no readable animated mesh file");
        return Fault("none of its animated mesh files can be read");
    }
    // The full tree is its own level 0, ahead of the listed levels of detail.
    object->AddLod(root, 0);
    AddLevelsOfDetail(scene, object, option);
    // Animated scenes read sprites in the six-field form, where a parent name that is not found
    // leaves the sprite out.
    AddSprites(scene, object, SpriteForm::kSixFields, true, option);
    return root;
}

bool CPRenderObjectLoader::ReadFirstAnimatedFile(const std::string& animationName, const SceneFile& scene,
                                                 int option, CPObjectPtr& root)
{
    CPFileReader reader(kMeshFolder + m_animatedMeshFile, false);
    if (Failed(reader.Load()))
        return false;
    // Only the two header words are checked here; the root node's bytes are left to
    // ReadAnimatedNode's own checks.
    if (!meshfile::HasBytes(reader, 8, "header", "(root)"))
        return false;
    reader.ReadInt();
    reader.ReadInt();
    // root is the caller's variable and is assigned even when the node cannot be read, so
    // BuildAnimated sees an empty root and tries the next entry.
    root = ReadAnimatedNode(reader, scene.sections, option, animationName);
    auto* object = root.As<CPGameObject>();
    if (!object)
        return false;
    object->Data().SetLabel(scene.name);
    object->UpdateBounds();
    return true;
}

CPObjectPtr CPRenderObjectLoader::BuildEmpty(const SceneFile& scene, int option)
{
    // On this path the part's name is the mesh entry itself, and it has no render object, so only
    // sprites hang under it.
    auto* root = new CPGameObject(scene.meshEntry);
    root->Parts().SetRenderObject(CPObjectPtr(), CPGameObject::kNoRenderObject);
    // clearTag is false here, so the sprites keep their marks.
    AddSprites(scene, root, SpriteForm::kTenFields, false, option);
    return root;
}

CPObjectPtr CPRenderObjectLoader::BuildMesh(const SceneFile& scene, int option)
{
    CPObjectPtr root = ReadMeshFile(scene, option);
    auto* object = root.As<CPGameObject>();
    if (!object)
        return CPObjectPtr();
    // Order matters: sprites, lights and particle systems attach by name to objects already in the
    // tree, so the mesh file is read first and lights may name sprites added before them.
    AddLineData(scene, object);
    AddSprites(scene, object, SpriteForm::kTenFields, true, option);
    AddLights(scene, object);
    object->AddLod(root, 0);
    AddLevelsOfDetail(scene, object, option);
    AddParticleSystems(scene, object);
    return root;
}

CPObjectPtr CPRenderObjectLoader::ReadMeshFile(const SceneFile& scene, int option)
{
    // A ".p3d" ending, in any case, selects the physics node reader and the physics minimum node
    // size.
    const bool physics = EndsWithP3d(scene.meshEntry);
    // Set before any node is read, because RegisterStaticMesh prefixes each registered static
    // mesh's name with it.
    m_meshName = scene.meshEntry;
    ToLowerString(m_meshName);

    const std::string meshFile = kMeshFolder + scene.meshEntry;
    CPFileReader reader(meshFile, false);
    if (Failed(reader.Load())) {
        LogLine("Scene \"" + scene.name + "\" names the mesh file \"" + scene.meshEntry +
                "\", which cannot be read");
        return Fault(scene.meshEntry.empty() ? std::string("it names no mesh file")
                                             : "the mesh file \"" + meshFile + "\" cannot be read");
    }
    const std::string corrupt = "the mesh file \"" + meshFile + "\" is corrupt";
    const std::uint32_t minNode = physics ? meshfile::kMinPhysicsNode : meshfile::kMinPlainNode;
    if (!meshfile::HasBytes(reader, 4, "header", "(root)"))
        return Fault(corrupt);
    reader.ReadInt(); // header word
    std::int32_t nodeCount = 0;
    // The node count is checked by meshfile::ReadCount together with the per-node minimum; a
    // failed check is reported as a corrupt file.
    if (!meshfile::ReadCount(reader, minNode, "nodes", "(root)", nodeCount))
        return Fault(corrupt);

    auto readNode = [&]() {
        return physics ? ReadPhysicsMeshNode(reader, scene.sections, option)
                       : ReadMeshNode(reader, scene.sections, option);
    };
    CPObjectPtr root;
    // A single node becomes the root itself; any other count wraps the nodes in a group named
    // after the scene with no render object. A count of 3 gives three children, a count of 0 an
    // empty group.
    if (nodeCount == 1) {
        root = readNode();
    } else {
        auto* group = new CPGameObject(scene.name);
        group->Parts().SetRenderObject(CPObjectPtr(), CPGameObject::kNoRenderObject);
        root = group;
        // The loop also stops once root has been emptied by a failed node.
        for (std::int32_t i = 0; i < nodeCount && root; ++i) {
            CPObjectPtr node = readNode();
            if (!node) {
                root = CPObjectPtr(); // let go before the group goes
                // Nodes already added go with the group, so no half-read tree is returned.
                CPGameObject::DeleteTree(group);
                break;
            }
            group->AddChild(node);
        }
    }
    auto* object = root.As<CPGameObject>();
    if (!object) {
        LogLine("Mesh file \"" + scene.meshEntry + "\" of scene \"" + scene.name +
                "\" is corrupt; nothing built");
        return Fault(corrupt);
    }
    object->Data().SetLabel(scene.name);
    // Bytes left after the nodes form a transform block, which is only checked and skipped, never
    // applied; bounds are updated whether or not it is sound.
    if (reader.GetRemaining() > 0) {
        if (!meshfile::SkipTransformBlock(reader))
            LogLine("Mesh file \"" + scene.meshEntry +
                    "\" ends in a corrupt transform block; it is not used");
        object->UpdateBounds();
    }
    return root;
}

// Snapshot of the four shadow-texture members, taken around a nested load that would otherwise
// replace or clear them.
CPRenderObjectLoader::ShadowTextures CPRenderObjectLoader::SaveShadowTextures() const
{
    return {m_shadowTextureFolder, m_shadowTextureSuffix, m_shadowEffectSuffix, m_shadowTextureMode};
}

void CPRenderObjectLoader::RestoreShadowTextures(const ShadowTextures& saved)
{
    m_shadowTextureFolder = saved.folder;
    m_shadowTextureSuffix = saved.textureSuffix;
    m_shadowEffectSuffix = saved.effectSuffix;
    m_shadowTextureMode = saved.mode;
}

// --- What the lists add --------------------------------------------------------

void CPRenderObjectLoader::AddSprites(const SceneFile& scene, CPGameObject* root, SpriteForm form,
                                      bool clearTag, int option)
{
    // Field 0 is the name, fields 1–3 the position, 4 the size and 5 the parent; the ten-field
    // form may add a direction at 6–8 and a cone limit at 9.
    for (const std::string& value : scene.sprites) {
        const std::vector<std::string> fields = SplitFields(value, ",");
        const std::string& name = Field(fields, 0);
        auto* object = new CPGameObject(name);
        if (clearTag)
            object->SetMarkRecursive(0);
        const float size = FloatField(fields, 4);
        auto* sprite = new CPSprite(size);
        // Direction and cone limit are set only when field 9 is present and non-empty, so a
        // ten-field entry with just six fields makes a sprite without them.
        if (form == SpriteForm::kTenFields && !Field(fields, 9).empty()) {
            sprite->SetDirection(VectorField(fields, 6));
            sprite->SetConeLimit(FloatField(fields, 9));
        }
        sprite->SetOwner(object);
        object->Parts().SetRenderObject(sprite, CPGameObject::kSprite);
        object->Placement().SetShadow(false);
        // The box runs from the origin to size on each axis; size 2 gives 0..2.
        object->SetBoundingBox(CPBoundingBox({0.0f, 0.0f, 0.0f}, {size, size, size}));
        object->SetPosition(VectorField(fields, 1));
        // The render description is the scene section with the sprite's own name.
        ReadRenderDescription(object, scene.Section(name), option);

        const std::string& parentName = Field(fields, 5);
        CPGameObject* parent = nullptr;
        // Ten-field form: an empty or unknown parent falls back to the root, so such sprites are
        // always attached. Six-field form: an empty name or the root's name gives the root, and
        // any other name not found in the tree leaves the sprite out.
        if (form == SpriteForm::kTenFields) {
            parent = parentName.empty() ? nullptr : root->FindObjectInTree(parentName).As<CPGameObject>();
            if (!parent)
                parent = root;
        } else if (parentName.empty() || parentName == root->GetName()) {
            parent = root;
        } else {
            parent = root->FindObjectInTree(parentName).As<CPGameObject>();
        }
        Attach(parent, object, "sprite");
    }
}

void CPRenderObjectLoader::AddLights(const SceneFile& scene, CPGameObject* root)
{
    // Field 0 is the name, 1 the parent, 3–5 the position, 6–8 the colour, 9 the linear
    // attenuation and 10 the range; field 2 is not read.
    for (const std::string& value : scene.lights) {
        const std::vector<std::string> fields = SplitFields(value, ",");
        auto* object = new CPGameObject(Field(fields, 0));
        auto* light = new CPLight();
        light->SetOwner(object);
        object->Parts().SetRenderObject(light, CPGameObject::kLight);
        object->Placement().SetShadow(false);

        platform::Light& record = light->GetLight();
        record.type = platform::LightType::Point;
        // One colour serves as diffuse, specular and ambient, each with a fourth component of 0.
        const ColorValue colour{FloatField(fields, 6), FloatField(fields, 7), FloatField(fields, 8), 0.0f};
        record.diffuse = colour;
        record.specular = colour;
        record.ambient = colour;
        record.range = FloatField(fields, 10);
        // Only the linear term comes from the file; the constant and quadratic terms are 0.
        record.attenuation0 = 0.0f;
        record.attenuation1 = FloatField(fields, 9);
        record.attenuation2 = 0.0f;

        // The box edge equals the range, so a range of 10 gives a box from 0 to 10 on each axis.
        object->SetBoundingBox(CPBoundingBox({0.0f, 0.0f, 0.0f}, {record.range, record.range, record.range}));
        object->SetPosition(VectorField(fields, 3));

        const std::string& parentName = Field(fields, 1);
        // The root's own name gives the root; any other name is searched in the whole tree, and a
        // name not found drops the light through Attach.
        CPGameObject* parent =
            parentName == root->GetName() ? root : root->FindObjectInTree(parentName).As<CPGameObject>();
        Attach(parent, object, "light");
    }
}

void CPRenderObjectLoader::AddParticleSystems(const SceneFile& scene, CPGameObject* root)
{
    for (const std::string& value : scene.particleSystems) {
        const std::vector<std::string> fields = SplitFields(value, ",");
        const std::string& name = Field(fields, 0);
        // Snow systems are dropped before anything is allocated for them.
        if (GetGameSettings().weather == 0 && IsSnow(name))
            continue;
        std::vector<std::string> emitters;
        // Emitter names are fields 6 onward; an entry with six fields or fewer gives an empty
        // list.
        if (fields.size() > 6)
            emitters.assign(fields.begin() + 6, fields.end());

        auto* object = new CPGameObject(name);
        auto* system = new CPParticleSystem(object, emitters);
        // Field 5 is the interval, fields 2–4 the position and field 1 the parent.
        system->SetInterval(FloatField(fields, 5));
        object->Parts().SetRenderObject(system, CPGameObject::kTaskObject);
        object->Placement().SetShadow(false);
        // A fixed box of half a unit on each axis.
        object->SetBoundingBox(CPBoundingBox({0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}));
        object->SetPosition(VectorField(fields, 2));

        const std::string& parentName = Field(fields, 1);
        // Unlike lights, the parent is looked up with GetChildByName on the root rather than the
        // tree search; a name not found drops the system.
        CPGameObject* parent =
            parentName == root->GetName() ? root : root->GetChildByName(parentName).As<CPGameObject>();
        Attach(parent, object, "particle system");
    }
}

void CPRenderObjectLoader::AddLevelsOfDetail(const SceneFile& scene, CPGameObject* root, int option)
{
    // Each entry is "file,level"; the level is read with atoi, so a missing or non-numeric field
    // gives level 0.
    for (const std::string& value : scene.levelsOfDetail) {
        const std::vector<std::string> fields = SplitFields(value, ",");
        const std::string& fileName = Field(fields, 0);
        CPObjectPtr level;
        std::string lowerName = fileName;
        ToLowerString(lowerName);
        // The exact string "null" adds an empty level at the given number without loading
        // anything.
        if (fileName != "null") {
            // If a.rdf lists b.rdf and b.rdf lists a.rdf, building b finds "a.rdf" already on the
            // stack and adds an empty level; the depth limit stops longer chains the same way.
            if (std::find(m_loading.begin(), m_loading.end(), lowerName) != m_loading.end() ||
                m_loading.size() >= kMaxNestedLoads) {
                LogLine("Scene \"" + scene.name + "\" takes \"" + fileName +
                        "\" as a level of detail inside itself; an empty level stands in");
            } else {
                // The nested load ends its own shadow-texture mode; the
                // outer load's parts after it keep the outer one.
                const ShadowTextures outer = SaveShadowTextures();
                // A failed nested load gives an empty level and leaves its fault text, which the
                // outer load clears if it succeeds.
                level = LoadRenderObject(fileName, option);
                RestoreShadowTextures(outer);
            }
        }
        root->AddLod(level, std::atoi(Field(fields, 1).c_str()));
    }
}

void CPRenderObjectLoader::AddLineData(const SceneFile& scene, CPGameObject* root)
{
    // Each key point is an "x,y,z" entry, appended in file order.
    for (const std::string& value : scene.lineKeyPoints)
        root->Data().GetPoints().push_back(VectorField(SplitFields(value, ","), 0));
    if (scene.lineColor.empty())
        return;
    unsigned int colour = 0;
    // %x reads hexadecimal with or without "0x" and stops at the first non-hex character, so
    // "12zz" still gives 0x12; only text with no leading hex digit keeps the default.
    if (std::sscanf(scene.lineColor.c_str(), "%x", &colour) == 1)
        root->Data().SetColour(colour);
    else
        LogLine("Scene \"" + scene.name + "\" has the line colour \"" + scene.lineColor +
                "\", which is no hexadecimal number; the default stays");
}
