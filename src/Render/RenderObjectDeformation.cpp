// Damage zones of a deformable body: how they are prepared from the body's
// vertices and those of its parts, and how an impact dents them.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Render/ImpactReach.h"
#include "Render/RenderObject.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// Vertices closer than this to the first vertex of a group join it.
constexpr float kGroupDistance = 0.1f;
// Groups closer than this to the first group of a zone join it.
constexpr float kZoneDistance = 0.3f;
// A zone spanning less than this gets a fixed cube of this half extent.
constexpr float kSmallZoneSpan = 0.4f;
constexpr float kSmallZoneHalfExtent = 0.3f;
// How far along the impact direction (in lengths of the direction) a zone
// box is still reached.
constexpr float kImpactReach = 1.7f;
// Impacts of this strength or less leave no mark.
constexpr float kLeastStrength = 0.01f;
// Each axis of a dented normal turns by up to this many radians either way.
constexpr float kMaxTilt = 0.05f;

constexpr std::uint32_t kGatheredColour = 0xFFFFFFFF;
constexpr std::uint32_t kDentColour = 0x96FFFFFF; // white at alpha 150

// Wheels turn and spin on their own, so they never take dents.
bool IsWheel(const std::string& name)
{
    static const char* const kWheelNames[] = {"w0", "w0d", "w1", "w1d", "w2", "w2d", "w3", "w3d"};
    for (const char* wheel : kWheelNames)
        if (name == wheel)
            return true;
    return false;
}

// A mesh of the body's tree that takes part in the deformation.
struct Part {
    CPRenderObject* object;
    Matrix4 ownerWorld;
};

// The owner first, then its descendants depth first: every object with a
// mesh render object that is not a wheel. The owner's own mesh is among
// them when it has one.
std::vector<Part> CollectParts(CPGameObject& owner)
{
    std::vector<CPObjectPtr> objects;
    owner.CollectObjects(objects);
    std::vector<Part> parts;
    for (const CPObjectPtr& entry : objects) {
        const auto* object = entry.As<CPGameObject>();
        if (!object || object->Parts().GetRenderKind() != CPGameObject::kMeshObject ||
            IsWheel(object->GetName()))
            continue;
        if (auto* mesh = object->Parts().GetRenderObject().As<CPRenderObject>())
            parts.push_back({mesh, object->Placement().GetWorldMatrix()});
    }
    return parts;
}

// A referenced vertex and where it lay when gathered (in its own object's
// local space: positions of different objects are compared as they are).
struct GatheredVertex {
    CPVertexRef ref;
    Vector3 position;
};

// Positions of the first member of each group, beside the groups.
struct Grouping {
    std::vector<CPVertexGroup> groups;
    std::vector<Vector3> positions;
};

// Each vertex not yet taken starts a group; every later one not yet taken
// that lies closer than the threshold to the starting vertex joins it.
Grouping GroupVertices(const std::vector<GatheredVertex>& vertices)
{
    Grouping grouping;
    std::vector<char> taken(vertices.size(), 0);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (taken[i])
            continue;
        CPVertexGroup group{vertices[i].ref};
        for (std::size_t j = i + 1; j < vertices.size(); ++j) {
            if (taken[j] || !(Length(vertices[j].position - vertices[i].position) < kGroupDistance))
                continue;
            group.push_back(vertices[j].ref);
            taken[j] = 1;
        }
        grouping.groups.push_back(std::move(group));
        grouping.positions.push_back(vertices[i].position);
    }
    return grouping;
}

// The box over the zone's group positions. A zone spanning less than
// kSmallZoneSpan gets a fixed cube centred on the low corner of that span.
CPBoundingBox ZoneBox(const std::vector<Vector3>& positions)
{
    Vector3 low = positions.front();
    Vector3 high = positions.front();
    for (const Vector3& position : positions) {
        low = ComponentMin(low, position);
        high = ComponentMax(high, position);
    }
    if (Length(high - low) < kSmallZoneSpan) {
        const float h = kSmallZoneHalfExtent;
        return CPBoundingBox(low, {h, h, h});
    }
    const Vector3 half = (high - low) * 0.5f;
    return CPBoundingBox(low + half, half);
}

// Each group not yet taken starts a zone; every later one not yet taken
// whose position lies closer than the threshold to the starting group's
// joins it. The zone boxes are placed with the owner's world matrix at once,
// so impacts reach them before the body is first drawn.
void BuildZones(Grouping& grouping, const Matrix4& ownerWorld, std::vector<CPDamageZone>& zones)
{
    std::vector<CPVertexGroup>& groups = grouping.groups;
    const std::vector<Vector3>& at = grouping.positions;
    std::vector<char> taken(groups.size(), 0);
    std::vector<Vector3> members;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (taken[i])
            continue;
        CPDamageZone zone;
        zone.groups.push_back(std::move(groups[i]));
        members.assign(1, at[i]);
        for (std::size_t j = i + 1; j < groups.size(); ++j) {
            if (taken[j] || !(Length(at[j] - at[i]) < kZoneDistance))
                continue;
            zone.groups.push_back(std::move(groups[j]));
            members.push_back(at[j]);
            taken[j] = 1;
        }
        zone.box = ZoneBox(members);
        zone.box.worldMatrix = zone.box.localMatrix * ownerWorld;
        zone.box.Transform();
        zones.push_back(std::move(zone));
    }
}

// An angle between -kMaxTilt and kMaxTilt from one random number.
float TiltAngle(int random)
{
    return kMaxTilt -
           (static_cast<float>(random) / static_cast<float>(platform::kRandMax)) * (2.0f * kMaxTilt);
}

// Turns the normal by a small random rotation (three numbers drawn for
// roll, pitch and yaw, in that order) and marks the vertex dented. The
// position stays. A dent only shows, so its numbers come from the visual
// stream: how many vertices a mesh has must never change a race.
void Dent(CPMeshVertex& vertex)
{
    const platform::VisualRandScope visual;
    const float roll = TiltAngle(platform::Rand());
    const float pitch = TiltAngle(platform::Rand());
    const float yaw = TiltAngle(platform::Rand());
    const Matrix4 tilt = RotationMatrixYawPitchRoll(yaw, pitch, roll);
    vertex.normal = Normalize(TransformPoint(vertex.normal, tilt));
    vertex.diffuse = kDentColour;
}

} // namespace

std::weak_ptr<CPRenderObject> CPRenderObject::GetWeakReference()
{
    if (!m_self)
        m_self = std::shared_ptr<CPRenderObject>(this, [](CPRenderObject*) {});
    return m_self;
}

void CPRenderObject::PrepareDeformation()
{
    m_deformable = 1;

    std::vector<Part> parts{{this, m_owner ? m_owner->Placement().GetWorldMatrix() : m_transform}};
    if (m_owner) {
        const std::vector<Part> tree = CollectParts(*m_owner);
        parts.insert(parts.end(), tree.begin(), tree.end());
    } else {
        LogLine("CPRenderObject: deformation prepared without an owner; only the object's own vertices "
                "take part");
    }

    std::vector<GatheredVertex> gathered;
    for (const Part& part : parts) {
        std::vector<CPMeshVertex>& vertices = part.object->m_vertices;
        if (vertices.empty())
            continue;
        const auto source = static_cast<std::uint32_t>(m_deformSources.size());
        m_deformSources.push_back({part.object->GetWeakReference(), part.ownerWorld});
        for (std::size_t k = 0; k < vertices.size(); ++k) {
            vertices[k].diffuse = kGatheredColour;
            gathered.push_back({{source, static_cast<std::uint32_t>(k)}, vertices[k].position});
        }
    }

    Grouping grouping = GroupVertices(gathered);
    BuildZones(grouping, parts.front().ownerWorld, m_damageZones);
    if (!m_zoneIndex)
        m_zoneIndex = std::make_unique<CPZoneIndex>();
    m_zoneIndex->Build(m_damageZones);
}

void CPRenderObject::PlaceDamageZones()
{
    if (!m_owner)
        return;
    const Matrix4& world = m_owner->Placement().GetWorldMatrix();
    if (m_zonesPlaced && std::memcmp(&world, &m_zonesMatrix, sizeof(Matrix4)) == 0)
        return;
    for (CPDamageZone& zone : m_damageZones) {
        if (zone.IsFinished())
            continue;
        zone.box.worldMatrix = zone.box.localMatrix * world;
        zone.box.Transform();
    }
    m_zonesMatrix = world;
    m_zonesPlaced = true;
}

void CPRenderObject::ApplyImpact(const Vector3& point, const Vector3& direction, float strength)
{
    if (!IsDeformable() || !(strength > kLeastStrength))
        return;
    if (!m_zoneIndex)
        m_zoneIndex = std::make_unique<CPZoneIndex>();
    if (!m_zoneIndex->IsFor(m_damageZones))
        m_zoneIndex->Build(m_damageZones);
    // The zones are brought to where the car stands now, as the frame may
    // draw a car through its matrix and never refresh its world copy, where
    // they would follow it: only those near the ray, which are the only
    // ones it can reach, each as PlaceDamageZones would place it.
    const std::vector<std::uint32_t>* near =
        m_owner ? m_zoneIndex->Near(m_owner->Placement().GetWorldMatrix(), point, direction, kImpactReach)
                : nullptr;
    std::uint64_t dented = 0;
    if (!near) {
        PlaceDamageZones();
        for (CPDamageZone& zone : m_damageZones) {
            if (!zone.IsFinished())
                dented |= DentZone(zone, point, direction, strength);
        }
    } else {
        const Matrix4& world = m_owner->Placement().GetWorldMatrix();
        for (const std::uint32_t i : *near) {
            CPDamageZone& zone = m_damageZones[i];
            if (zone.IsFinished())
                continue;
            zone.box.worldMatrix = zone.box.localMatrix * world;
            zone.box.Transform();
            // The others still stand where they were placed last.
            if (m_zonesPlaced && std::memcmp(&world, &m_zonesMatrix, sizeof(Matrix4)) != 0)
                m_zonesPlaced = false;
            dented |= DentZone(zone, point, direction, strength);
        }
    }
    // Each dented part is brought up to date once, after all of its dents.
    for (; dented != 0; dented &= dented - 1)
        DrawOwnVertices(static_cast<std::uint32_t>(__builtin_ctzll(dented)));
}

std::uint64_t CPRenderObject::DentZone(CPDamageZone& zone, const Vector3& point, const Vector3& direction,
                                       float strength) const
{
    if (!ImpactMayReach(zone.box, point, direction, kImpactReach))
        return 0;
    float reach = kImpactReach;
    Plane face;
    if (!zone.box.IntersectRay(point, direction, reach, face))
        return 0;
    zone.damage += strength;
    bool dented = false;
    for (const CPVertexGroup& group : zone.groups) {
        for (const CPVertexRef& ref : group) {
            if (CPMeshVertex* vertex = ReferencedVertex(ref)) {
                Dent(*vertex);
                dented = true;
            }
        }
    }
    return dented ? ShowDents(zone) : 0;
}

std::uint64_t CPRenderObject::ShowDents(const CPDamageZone& zone) const
{
    // A zone's vertices come in runs of one part. The first 64 parts are
    // left to the caller, which brings each up to date once for all the
    // zones an impact dents; any further part is brought up to date here,
    // once a run.
    std::uint64_t parts = 0;
    std::uint32_t last = UINT32_MAX;
    for (const CPVertexGroup& group : zone.groups) {
        for (const CPVertexRef& ref : group) {
            if (ref.source == last || ref.source >= m_deformSources.size())
                continue;
            last = ref.source;
            if (ref.source < 64)
                parts |= std::uint64_t{1} << ref.source;
            else
                DrawOwnVertices(ref.source);
        }
    }
    return parts;
}

void CPRenderObject::DrawOwnVertices(std::uint32_t source) const
{
    // A mesh drawn from the renderer's static copy shares that copy with
    // every car of its model and never shows a change to its own vertices:
    // dented, it lets the static copy go and is drawn from its own world
    // copy, brought up to date at every dent since that copy otherwise follows
    // only a moving car.
    const std::shared_ptr<CPRenderObject> object = m_deformSources[source].object.lock();
    if (!object)
        return;
    if (object->IsDisabled()) {
        object->SetStaticMesh(nullptr);
        object->SetDisabled(false);
    }
    object->UpdateWorldVertices();
}

CPMeshVertex* CPRenderObject::ReferencedVertex(const CPVertexRef& ref) const
{
    // A part deleted since preparation, or one whose mesh was reloaded
    // shorter, has nothing left to dent at this reference.
    if (ref.source >= m_deformSources.size())
        return nullptr;
    const std::shared_ptr<CPRenderObject> object = m_deformSources[ref.source].object.lock();
    if (!object || ref.index >= object->m_vertices.size())
        return nullptr;
    return &object->m_vertices[ref.index];
}
