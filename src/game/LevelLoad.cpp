// Loading a level: the level file's objects and splines, the level scene,
// terrain and road collision, the branch tree and the physics world. The
// cars come from LevelLoadCars.cpp.
#include <algorithm>
#include <cmath>

#include "Render/AnimationRequest.h"
#include "Render/Material.h"
#include "Render/MaterialLibrary.h"
#include "Render/PRender.h"
#include "Render/QuadTreeNode.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectLoader.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/Log.h"
#include "core/ShadowMatrix.h"
#include "game/GameImports.h"
#include "game/LoadedObject.h"
#include "game/AIManager.h"
#include "game/Camera.h"
#include "game/EnemyObject.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/LevelBranch.h"
#include "game/LevelFile.h"
#include "game/LevelLoadSteps.h"
#include "game/LevelObjectName.h"
#include "game/Spline.h"
#include "physics/PhysicData.h"
#include "physics/PhysicsWorld.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Math.h"
#include "platform/MatrixMath.h"
#include "platform/Random.h"

namespace {

// More traffic drivers than this are not made, whatever the game data says.
constexpr std::int32_t kMaxTraffic = 100;
// The level keeps this value, and the renderer receives it together with three channel fractions
// of 127/255.
constexpr std::uint32_t kAmbientColour = 0xFF7F7F7F;

// Returns an empty pointer when no loader is set, so each caller's cast to CPGameObject fails and
// takes its "cannot be loaded" path; the option goes to the loader unchanged, and every call here
// passes 0.
CPObjectPtr LoadScene(const std::string& fileName, int option)
{
    CPRenderObjectLoader* loader = GetGameImports().loader;
    if (!loader)
        return CPObjectPtr();
    return loader->LoadRenderObject(fileName, option);
}

// False for an empty pointer as well as for a loaded object of another type.
bool IsGameObject(const CPObjectPtr& object) { return object.As<CPGameObject>() != nullptr; }

// Scales the object's geometry, its boxes and the placement of its parts.
void ScaleTree(CPGameObject& root, const Vector3& scale)
{
    // The vertices are scaled through a matrix, but boxes and part offsets are multiplied axis by
    // axis, because only their centres, extents and translations may change.
    const Matrix4 scaling = ScalingMatrix(scale.x, scale.y, scale.z);
    std::vector<CPObjectPtr> tree;
    root.CollectObjects(tree);
    for (const CPObjectPtr& entry : tree) {
        auto* object = entry.As<CPGameObject>();
        if (!object)
            continue;
        if (auto* mesh = object->Parts().GetRenderObject().As<CPRenderObject>())
            mesh->TransformVertices(scaling);
        CPBoundingBox box = object->Placement().GetBoundingBox();
        box.centre = {box.centre.x * scale.x, box.centre.y * scale.y, box.centre.z * scale.z};
        box.halfExtents = {box.halfExtents.x * scale.x, box.halfExtents.y * scale.y,
                           box.halfExtents.z * scale.z};
        object->SetBoundingBox(box);
        for (CPBoundingBox& part : object->Placement().GetPartBoxes()) {
            part.centre = {part.centre.x * scale.x, part.centre.y * scale.y, part.centre.z * scale.z};
            part.halfExtents = {part.halfExtents.x * scale.x, part.halfExtents.y * scale.y,
                                part.halfExtents.z * scale.z};
            // Only the translation row is scaled, so a part moves without being stretched twice:
            // with scale (2, 2, 2), a part at x = 1.5 moves to x = 3, and its mesh has already
            // been scaled above.
            part.localMatrix.m[3][0] *= scale.x;
            part.localMatrix.m[3][1] *= scale.y;
            part.localMatrix.m[3][2] *= scale.z;
        }
        // The root keeps its position because PlaceLevelObject sets it from the record afterwards;
        // a child at (1, 0, 2) under scale (2, 2, 2) moves to (2, 0, 4).
        if (object != &root) {
            const Vector3& p = object->GetPosition();
            object->SetPosition({p.x * scale.x, p.y * scale.y, p.z * scale.z});
        }
    }
}

// An exact comparison: any axis that is not exactly 1.0 counts as scaled.
bool IsUnitScale(const Vector3& scale) { return scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f; }

void StartIdleAnimation(CPGameObject& object)
{
    // Objects of any other render kind get no animation.
    if (object.Parts().GetRenderKind() != CPGameObject::kAnimatedObject)
        return;
    CPAnimationRequest request;
    request.name = "idle";
    // Rand is taken as a fraction of 32767, and the speed lies between 0.8 and 1.2; for example,
    // 16383 gives a fraction of about 0.5 and a speed of about 1.0, so animated objects do not all
    // move in step.
    const float fraction = static_cast<float>(platform::Rand()) / 32767.0f;
    request.speed = 1.0f + fraction * 0.4f - 0.2f;
    object.StartAnimation(request, false);
}

// The first mesh render object of the tree, depth first.
CPObjectPtr FindMesh(CPGameObject& root)
{
    // Returns the render object itself, not the game object that holds it; the result is empty
    // when no part has a mesh.
    std::vector<CPObjectPtr> tree;
    root.CollectObjects(tree);
    for (const CPObjectPtr& entry : tree) {
        auto* object = entry.As<CPGameObject>();
        if (object && object->Parts().GetRenderObject().As<CPRenderObject>())
            return object->Parts().GetRenderObject();
    }
    return CPObjectPtr();
}

// The drivers of the level: five opponents and the traffic.
void PrepareDrivers(CPLevel& level)
{
    // The level's count is set even without an AI manager, and it is 0 when there is no game data.
    const CPGameData* data = GetGameImports().gameData;
    level.transportCount = data ? data->transportCount : 0;
    CPAIManager* manager = GetGameImports().ai;
    if (!manager)
        return;
    // The manager keeps the count for the end of the gloom, which lets the
    // traffic go only when there is some.
    manager->SetTrafficCount(level.transportCount);
    manager->SetTrafficOn(level.transportCount != 0);
    // Drivers from an earlier load are cleared before this load's drivers are added, so they do
    // not pile up.
    manager->ClearDrivers();
    // The number of opponents is fixed and does not depend on the game data.
    for (std::size_t i = 0; i < CPAIManager::kOpponentCount; ++i)
        manager->AddOpponent();
    // A negative count gives no traffic; 150 asked for writes a log line, and 100 are made.
    std::int32_t traffic = std::max<std::int32_t>(0, level.transportCount);
    if (traffic > kMaxTraffic) {
        LogLine("CPLevel: " + std::to_string(traffic) + " traffic cars asked for; " +
                std::to_string(kMaxTraffic) + " are made");
        traffic = kMaxTraffic;
    }
    for (std::int32_t i = 0; i < traffic; ++i)
        manager->AddTraffic();
}

void SetUpLightAndRenderer(CPLevel& level)
{
    // The light is reset first because its sun direction is read below for the shadow matrix.
    level.ResetLight();
    level.ambientColour = kAmbientColour;
    CPRender* render = GetGameImports().render;
    if (!render)
        return;
    // Without a renderer only these renderer steps are skipped; the level's own ambient value is
    // already set.
    render->SetAmbient(kAmbientColour, 127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f);
    render->GetGameValues().MaterialColor() = ColorValue{0.5f, 0.5f, 0.5f, 1.0f};
    render->InitDeviceState();
    const Vector3& direction = level.GetSunLight().direction;
    // The w of 0 marks the sun as a direction rather than a point; shadows are projected along it
    // onto the given plane.
    SetShadowMatrix(
        ShadowMatrix(Vector4{direction.x, direction.y, direction.z, 0.0f}, Plane{0.0f, 0.0f, -1.0f, 0.5f}));
}

} // namespace

// --- Placing scene objects ----------------------------------------------------

std::vector<CPLevel::TerrainEdge> TerrainEdges(const Vector3& terrainHalf, float levelHalfWidth,
                                               float levelHalfDepth)
{
    // A terrain wider than the level leaves strips of no width; the four
    // records are kept all the same, so a level always has them.
    const float hx = std::max(levelHalfWidth, 0.0f);
    const float hy = std::max(levelHalfDepth, 0.0f);
    // A terrain larger than the level clamps to the level's edge, which gives the strips zero
    // width; a negative half size clamps to 0.
    const float tx = std::clamp(terrainHalf.x, 0.0f, hx);
    const float ty = std::clamp(terrainHalf.y, 0.0f, hy);
    const float z = CPLevel::kTerrainEdgeHeight;
    // With level halves of 100 and a terrain half of (60, 80), north spans (-100, 80) to (100,
    // 100) and east spans (60, -80) to (100, 80); north and south cover the full width and east
    // and west only the band between them, so no corner is counted twice.
    return {
        {{-hx, ty, z}, {hx, hy, z}},   // north
        {{-hx, -hy, z}, {hx, -ty, z}}, // south
        {{tx, -ty, z}, {hx, ty, z}},   // east
        {{-hx, -ty, z}, {-tx, ty, z}}, // west
    };
}

// Scaling is done before placement because ScaleTree leaves the root's position alone; bounds are
// refreshed after the position and rotation are set, and the idle animation starts last.
void PlaceLevelObject(CPGameObject& object, const CPLevelObjectRecord& record, bool scaled)
{
    // Objects with physic data are never scaled here, whatever scale the record gives.
    if (scaled && !object.Parts().GetPhysicData() && !IsUnitScale(record.scale))
        ScaleTree(object, record.scale);
    object.SetPosition(record.position);
    // Negating x, y and z gives the conjugate of the stored quaternion, which for a unit
    // quaternion is the opposite turn.
    object.SetRotation(
        Quaternion{-record.rotation.x, -record.rotation.y, -record.rotation.z, record.rotation.w});
    object.UpdateBounds();
    StartIdleAnimation(object);
}

namespace {

// On failure the loaded result is deleted and nullptr is returned, which AddStatic ignores.
CPGameObject* LoadSceneObject(CPLevel& level, const std::string& model, const CPLevelObjectRecord& record,
                              float seconds)
{
    const std::string fileName = model + ".rdf";
    CPObjectPtr loaded = LoadScene(fileName, 0);
    auto* object = loaded.As<CPGameObject>();
    if (!object) {
        LogLine("CPLevel: the object \"" + record.name + "\" has no scene \"" + fileName +
                "\"; it is left out");
        DeleteLoaded(loaded);
        return nullptr;
    }
    PlaceLevelObject(*object, record, true);
    // The level owns the object; firstObjects and the lists below hold the same pointer.
    level.AddOwnedObject(loaded);
    level.firstObjects.push_back(loaded);
    // Speed zones and checkpoints are recognised only by these exact file names.
    if (fileName == "arrow_blue.rdf" || fileName == "arrow_blue_b.rdf")
        level.speedZones.push_back(loaded);
    if (fileName == "checkpoint.rdf" || fileName == "checkpoint_a.rdf")
        level.checkpoints.push_back({loaded, seconds + 9.0f});
    return object;
}

} // namespace

// Numbered objects are never scaled, so the record keeps the default scale of 1.
void CPLevel::LoadNumberedObject(const std::string& name, const Vector3& position, const Quaternion& rotation)
{
    const CPLevelObjectName parsed = ClassifyLevelObject(name);
    const std::string fileName = parsed.model + ".rdf";
    CPObjectPtr loaded = LoadScene(fileName, 0);
    auto* object = loaded.As<CPGameObject>();
    if (!object) {
        LogLine("CPLevel: the numbered object \"" + name + "\" has no scene \"" + fileName + "\"");
        DeleteLoaded(loaded);
        return;
    }
    CPLevelObjectRecord record;
    record.name = name;
    record.position = position;
    record.rotation = rotation;
    PlaceLevelObject(*object, record, false);
    AddOwnedObject(loaded);
    numberedObjects.push_back({loaded, parsed.number});
    // No other list holds them: the grid lets the nearby-object query find
    // them around the player's car.
    AddToGrid(loaded);
}

// --- The load ---------------------------------------------------------------------

void CPLevel::DiscardContents()
{
    // Every index and list is emptied before DeleteOwnedObjects runs at the end, so none of them
    // is left holding the objects being deleted; Load calls this both before reading and after a
    // failed build.
    m_quadTreeRoot.reset();
    SetBranchRoot(CPObjectPtr());
    firstObjects.clear();
    secondObjects.clear();
    speedZones.clear();
    checkpoints.clear();
    numberedObjects.clear();
    enemySources.clear();
    terrainEdges.clear();
    shadowObject = CPObjectPtr();
    trackPoints.clear();
    opponentModels.clear();
    queries.EmptyCells();
    cameraTarget = nullptr;
    DeleteEnemies();
    DeleteOwnedObjects();
}

HResult CPLevel::Load(const std::string& name, bool noCheckpoints, bool recordMode)
{
    // Most of the level's files come from packs; each is first looked for
    // on disk, which would list the same folders again for every one.
    const platform::FolderListingScope listings;
    // This run state is reset before anything is read, so a failed load leaves no clock or ghost
    // sample from an earlier race.
    race.raceClock = 0.0f;
    race.lastSampleTime = 0.0f;
    race.ghostSampleIndex = 0;
    this->recordMode = recordMode;
    this->noCheckpoints = noCheckpoints;
    PrepareDrivers(*this);
    // The seed is taken from the clock, so idle animation speeds differ from one load to the next.
    platform::SeedRand(platform::Milliseconds());
    levelNumber = LevelNumberFromName(name);
    if (CPRender* render = GetGameImports().render)
        render->LoadSkyscape(levelNumber);
    demoMode = GetGameSettings().demo != 0;
    race.levelFailedSent = false;

    DiscardContents();
    m_loadFault.clear();
    CPLevelLoadState state(*this, name);
    // The steps short-circuit, and each runs only when the one before it succeeded; PlaceObjects
    // has no result, so a scene that cannot be loaded only writes a log line.
    bool built = state.ReadFile() && state.TakeSplines();
    if (built) {
        state.PlaceObjects();
        built = state.LoadLevelScene() && state.LoadPlayerModel();
    }
    if (built) {
        state.BuildWorld();
        state.CreateOpponents();
        state.CreatePlayer();
    } else {
        m_loadFault = state.GetFault();
        LogLine("CPLevel: the level \"" + name + "\" is not loaded: " + m_loadFault);
        // The state's static list is emptied before the level deletes its objects, so the state
        // holds none of them.
        state.ForgetObjects();
        DiscardContents();
    }
    // This runs on both paths, so a failed load still gets a reset race state, with a null camera
    // target because no player was made.
    state.FinishRaceState();
    // Every static mesh of the level is known now: the race's frames merge
    // none.
    if (CPRender* render = GetGameImports().render; render && built)
        render->PrepareStaticBatches();
    // The reason for a failure is kept in m_loadFault.
    return built ? S_OK : E_FAIL;
}

// --- Steps --------------------------------------------------------------------------

CPLevelLoadState::CPLevelLoadState(CPLevel& level, const std::string& name)
    : m_level(level), m_name(name), m_fileName("Data\\Levels\\" + name + ".lvl")
{
}

// Splines that were given no role live only as long as the load state and are freed here.
CPLevelLoadState::~CPLevelLoadState()
{
    for (auto& entry : m_extraSplines)
        entry.reset();
    DeleteLoaded(m_playerPrototype);
}

void CPLevelLoadState::ForgetObjects() { m_staticObjects.clear(); }

// Keeps the latest fault and returns false, so a step can end with return Fail(...).
bool CPLevelLoadState::Fail(const std::string& fault)
{
    m_fault = fault;
    return false;
}

// Gives, for example, "the level scene \"x.rdf\" cannot be loaded (…)", with the loader's last
// fault in brackets only when it is not empty.
std::string CPLevelLoadState::SceneFault(const std::string& what, const std::string& fileName)
{
    std::string fault = what + " \"" + fileName + "\" cannot be loaded";
    const CPRenderObjectLoader* loader = GetGameImports().loader;
    if (loader && !loader->GetLastFault().empty())
        fault += " (" + loader->GetLastFault() + ")";
    return fault;
}

bool CPLevelLoadState::ReadFile()
{
    // The file's fault is worded about the file, so the joined text reads "the level file \"…\"
    // cannot be read".
    if (!m_file.Read(m_fileName))
        return Fail("the level file \"" + m_fileName + "\" " + m_file.fault);
    // Cleared before PlaceObject fills the enemy sources in by their numbers.
    m_level.enemySources.clear();
    SetUpLightAndRenderer(m_level);
    // The header's half width has no lasting effect: every level area is
    // the same square.
    m_level.levelWidth = CPLevel::kLevelSize;
    m_level.levelDepth = CPLevel::kLevelSize;
    // The grid must exist before PlaceObjects, because LoadNumberedObject adds to it.
    m_level.queries.AllocateGrid();
    if (CPRenderObjectLoader* loader = GetGameImports().loader)
        loader->SetVertexColour(0xFFFFFFFF);
    return true;
}

void CPLevelLoadState::PlaceObjects()
{
    // Records are handled in file order, so a later player start or start post replaces an earlier
    // one.
    for (const CPLevelObjectRecord& record : m_file.objects)
        PlaceObject(record);
}

void CPLevelLoadState::PlaceObject(const CPLevelObjectRecord& record)
{
    const CPLevelObjectName parsed = ClassifyLevelObject(record.name);
    switch (parsed.kind) {
    case CPLevelObjectKind::kPlayer:
        m_playerStart = record;
        m_hasPlayerStart = true;
        break;
    case CPLevelObjectKind::kEnemy:
        if (!m_level.recordMode)
            m_enemies.push_back({parsed.model, record});
        break;
    case CPLevelObjectKind::kCheckpointGate:
        if (!m_level.noCheckpoints)
            AddStatic(LoadSceneObject(m_level, parsed.model, record, parsed.seconds));
        break;
    case CPLevelObjectKind::kNumbered:
        m_level.LoadNumberedObject(record.name, record.position, record.rotation);
        break;
    case CPLevelObjectKind::kEnemySource:
        // A second record with the same source number replaces the first one's position.
        m_level.enemySources[parsed.source] = record.position;
        break;
    case CPLevelObjectKind::kStartPostLeft:
        m_leftPost = record.position;
        m_hasLeftPost = true;
        break;
    case CPLevelObjectKind::kStartPostRight:
        m_rightPost = record.position;
        m_hasRightPost = true;
        break;
    case CPLevelObjectKind::kScene:
        AddStatic(LoadSceneObject(m_level, parsed.model, record, 0.0f));
        break;
    }
}

void CPLevelLoadState::AddStatic(CPGameObject* object)
{
    if (!object)
        return;
    // Objects with a body of their own may move; the branch tree holds
    // only what stays put.
    if (!object->Parts().GetPhysicData())
        m_staticObjects.push_back(CPObjectPtr(object));
}

bool CPLevelLoadState::TakeSplines()
{
    CPObjectPtr path;
    CPObjectPtr left;
    CPObjectPtr right;
    for (auto& spline : m_file.splines) {
        const std::string& splineName = spline->GetSplineName();
        CPObjectPtr* role = splineName == "c_path"  ? &path
                            : splineName == "left"  ? &left
                            : splineName == "right" ? &right
                                                    : nullptr;
        // The first spline with each role name takes that role; unknown names and repeats, such as
        // a second "left", go to m_extraSplines.
        if (!role || *role) {
            m_extraSplines.push_back(std::move(spline));
            continue;
        }
        *role = CPObjectPtr(spline.release());
    }
    // Drops the entries that were moved from or released.
    m_file.splines.clear();
    m_level.SetSplines(path, left, right);
    CPSpline* pathSpline = m_level.GetPathSpline();
    // A path is required and must have a first line, because the track points are walked from it;
    // the fault is logged and also kept for Load.
    if (!pathSpline || !pathSpline->GetFirstLine()) {
        const std::string fault =
            pathSpline ? "has a \"c_path\" spline without lines" : "has no \"c_path\" spline";
        LogLine("Level file \"" + m_fileName + "\": " + fault);
        return Fail("the level file \"" + m_fileName + "\" " + fault);
    }
    return true;
}

bool CPLevelLoadState::LoadLevelScene()
{
    const std::string fileName = m_name + ".rdf";
    CPObjectPtr scene = LoadScene(fileName, 0);
    if (!IsGameObject(scene)) {
        LogLine("CPLevel: the level scene \"" + fileName + "\" cannot be loaded");
        DeleteLoaded(scene);
        return Fail(SceneFault("the level scene", fileName));
    }
    m_level.SetLevelScene(scene);
    auto* root = scene.As<CPGameObject>();
    root->UpdateBounds();
    // A scene with no children is indexed as itself; otherwise only its children are indexed, not
    // the root.
    if (root->Tree().GetChildren().empty())
        m_staticObjects.push_back(scene);
    for (const CPObjectPtr& child : root->Tree().GetChildren())
        m_staticObjects.push_back(child);
    return true;
}

void CPLevelLoadState::BuildTerrain()
{
    // A brightness of 0 skips the terrain entirely, and with it the terrain edges, which then stay
    // empty.
    if (GetGameSettings().brightness == 0.0f)
        return;
    CPObjectPtr terrain = LoadScene("land.rdf", 0);
    auto* object = terrain.As<CPGameObject>();
    if (!object) {
        LogLine("CPLevel: no terrain \"land.rdf\"");
        DeleteLoaded(terrain);
        return;
    }
    CPMaterialLibrary* materials = GetGameImports().materials;
    auto* mesh = object->Parts().GetRenderObject().As<CPRenderObject>();
    if (materials && mesh)
        mesh->SetMaterial(
            CPObjectPtr(materials->GetMaterial("terrain2.fx", {"color.dds", "detail1.dds"}, 0)));
    // The terrain is modelled around the level's centre.
    object->SetPosition(Vector3{0.0f, 0.0f, 0.0f});
    object->SetRotation(Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    object->UpdateBounds();
    m_level.SetTerrain(terrain);
    // The edges come from the half size of the terrain's tree box, compared against half the
    // level's size.
    AddTerrainEdges(object->Placement().GetTreeBox().halfSize);
}

void CPLevelLoadState::AddTerrainEdges(const Vector3& terrainHalf)
{
    m_level.terrainEdges = TerrainEdges(terrainHalf, m_level.levelWidth * 0.5f, m_level.levelDepth * 0.5f);
}

void CPLevelLoadState::BuildRoadCollision()
{
    CPPhysicsWorld* world = GetGameImports().physics;
    // Level 3, for example, reads "road_phys3.rdf".
    const std::string fileName = "road_phys" + std::to_string(m_level.levelNumber) + ".rdf";
    CPObjectPtr road = LoadScene(fileName, 0);
    auto* object = road.As<CPGameObject>();
    CPObjectPtr mesh = object ? FindMesh(*object) : CPObjectPtr();
    if (!mesh) {
        LogLine("CPLevel: no road collision mesh in \"" + fileName + "\"");
        DeleteLoaded(road);
    } else {
        object->UpdateBounds();
        m_level.SetRoadCollision(road);
        if (world && !world->BuildCollisionMesh(mesh))
            LogLine("CPLevel: the road collision of \"" + fileName + "\" gives no collision mesh");
    }
    // The physics world is set up even when no road mesh was found.
    if (world && !world->Init())
        LogLine("CPLevel: the physics world cannot be set up for \"" + m_name + "\"");
    // True when a mesh and a world both exist, even if BuildCollisionMesh reported a failure;
    // BuildWorld drops the splines to the ground only then.
    m_hasCollisionMesh = mesh && world;
}

void CPLevelLoadState::AddBodies()
{
    CPPhysicsWorld* world = GetGameImports().physics;
    if (!world || !world->GetSimulator())
        return;
    std::vector<CPObjectPtr> tree;
    // The owned objects include the placed scene objects and the numbered objects; the level scene
    // is walked separately below.
    for (const CPObjectPtr& owned : m_level.GetOwnedObjects()) {
        if (auto* object = owned.As<CPGameObject>())
            object->CollectObjects(tree);
    }
    if (auto* scene = m_level.GetLevelScene().As<CPGameObject>())
        scene->CollectObjects(tree);
    for (const CPObjectPtr& entry : tree) {
        auto* object = entry.As<CPGameObject>();
        // Only objects with physic data become bodies.
        if (object && object->Parts().GetPhysicData())
            world->AddLevelObject(entry, 1, 1);
    }
}

void CPLevelLoadState::BuildIndex()
{
    // Either a quad tree or a branch tree is built, never both, and both are built from the same
    // static list.
    if (GetGameSettings().quadTree != 0) {
        m_level.SetQuadTreeRoot(
            CPQuadTreeNode::MakeRoot(m_staticObjects, m_level.levelWidth, m_level.levelDepth));
        return;
    }
    auto* root = new CPLevelBranch;
    // Build must run before Split.
    root->Build(m_staticObjects);
    root->Split();
    m_level.SetBranchRoot(CPObjectPtr(root));
}

void CPLevelLoadState::BuildWorld()
{
    auto* camera = new CPCamera;
    camera->distance = camera->targetDistance = 7.0f;
    m_level.SetCamera(CPObjectPtr(camera));
    LoadRecordGhost();
    BuildTerrain();
    // Road collision comes before DropToGround, which depends on m_hasCollisionMesh, and bodies
    // are added before the index is built.
    BuildRoadCollision();
    if (m_hasCollisionMesh) {
        for (CPSpline* spline :
             {m_level.GetPathSpline(), m_level.GetLeftBorder(), m_level.GetRightBorder()}) {
            if (spline)
                spline->DropToGround();
        }
    }
    AddBodies();
    TakeShadowObject();
    BuildIndex();
}

void CPLevelLoadState::TakeShadowObject()
{
    CPRender* render = GetGameImports().render;
    // The shadow material is taken only when the setting is on and a renderer exists.
    if (GetGameSettings().shadow != 0 && render)
        m_level.shadowObject = render->GetDefaultShadowMaterial();
}

void CPLevelLoadState::LoadRecordGhost()
{
    const CPGameData* data = GetGameImports().gameData;
    const std::int32_t number = m_level.levelNumber;
    if (!m_level.recordMode || !data || number < 1 ||
        number > static_cast<std::int32_t>(data->progress.size()))
        return;
    // Progress is indexed by level number minus one, so level 1 reads entry 0; a name "abc" loads
    // "abc_.rdf".
    const std::string& recordName = data->progress[static_cast<std::size_t>(number - 1)].name;
    if (recordName.empty())
        return;
    CPObjectPtr ghost = LoadScene(recordName + "_.rdf", 0);
    if (IsGameObject(ghost))
        m_level.SetRecordGhost(ghost);
    else
        DeleteLoaded(ghost);
}

void CPLevelLoadState::FinishRaceState()
{
    m_level.cameraTarget = m_level.GetPlayer();
    if (CPGameData* data = GetGameImports().gameData) {
        data->SetRoundTime(0.0f);
        data->currentRound = 1;
    }
    // The start line runs between the two posts.
    m_level.race.finishLineDirection = m_rightPost - m_leftPost;
    m_level.race.startPosition = (m_leftPost + m_rightPost) * 0.5f;
    // The warning appears only when a player was made, so a failed load does not repeat it.
    if (m_level.GetPlayer() && !(m_hasLeftPost && m_hasRightPost))
        LogLine("Level file \"" + m_fileName +
                "\": a start post is missing; the start line runs through 0, 0, 0");
    // -1 means that no checkpoint has been passed yet.
    m_level.race.lastCheckpoint = -1;
    m_level.race.timeLeft = 0.0f;
    m_level.race.checkpointsPassed = 0;
}
