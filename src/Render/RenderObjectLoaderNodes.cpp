// The node readers of the mesh files: plain nodes, physics nodes and the
// animated nodes of flip-book objects.
#include <cfloat>
#include <cstring>

#include "Render/AnimatedObject.h"
#include "Render/Animation.h"
#include "Render/AnimationCache.h"
#include "Render/MeshPhysics.h"
#include "Render/MeshRecords.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectLoader.h"
#include "core/FileReader.h"
#include "core/GameObject.h"
#include "core/Log.h"

using namespace meshfile;

namespace {

// Depth counts from the first node read; each child read passes depth + 1, so a corrupt file
// cannot make the recursion run without limit.
bool TooDeep(const CPFileReader& reader, int depth)
{
    if (depth <= CPRenderObjectLoader::kMaxNodeDepth)
        return false;
    LogLine("Mesh file \"" + reader.GetFileName() + "\" nests its nodes deeper than " +
            std::to_string(CPRenderObjectLoader::kMaxNodeDepth) + " levels; taken as corrupt");
    return true;
}

// Checked before the fixed fields of a node are read; minimumBytes is the smallest size a node of
// that kind can take.
bool NodeFits(const CPFileReader& reader, std::uint32_t minimumBytes)
{
    if (reader.GetRemaining() >= minimumBytes)
        return true;
    LogLine("Mesh file \"" + reader.GetFileName() +
            "\" ends inside a node: " + std::to_string(reader.GetRemaining()) +
            " bytes left where a node takes at least " + std::to_string(minimumBytes));
    return false;
}

// Gives up a node read so far: the node, its subtree and what they own go.
CPObjectPtr Abandon(CPGameObject* object)
{
    // Returns an empty pointer, so that a reader can fail with a single return Abandon(object);
    // children already added go along with the node.
    CPGameObject::DeleteTree(object);
    return CPObjectPtr();
}

// The box round the vertices; a node without vertices gets an empty box at
// its origin.
CPBoundingBox VertexBox(const std::vector<CPMeshVertex>& vertices)
{
    if (vertices.empty())
        return CPBoundingBox();
    // Starting from the float extremes lets the first vertex set both corners.
    Vector3 low{FLT_MAX, FLT_MAX, FLT_MAX};
    Vector3 high{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const CPMeshVertex& vertex : vertices) {
        const Vector3& p = vertex.position;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // The centre is the midpoint and the extents are half the sizes; for example, x from -2 to 4
    // gives centre 1 and half-extent 3.
    return CPBoundingBox({(high.x + low.x) * 0.5f, (high.y + low.y) * 0.5f, (high.z + low.z) * 0.5f},
                         {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f});
}

bool ReadParts(CPFileReader& reader, const std::string& name, std::vector<PartRecord>& parts)
{
    std::int32_t count = 0;
    // A count that ReadCount turns down ends the read before the resize.
    if (!ReadCount(reader, kPartBytes, "collision parts", name, count))
        return false;
    parts.resize(count);
    for (PartRecord& part : parts)
        part = ReadPart(reader);
    return true;
}

// The child of that name; the last one added under it, as the children's
// name map keeps it. Null when there is none.
CPGameObject* ChildNamed(const CPGameObject& parent, const std::string& name)
{
    const auto& children = parent.Tree().GetChildren();
    // The walk runs from the back, so that among children with the same name the last one added is
    // returned.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = static_cast<CPGameObject*>(it->Get());
        if (child->GetName() == name)
            return child;
    }
    return nullptr;
}

} // namespace

bool CPRenderObjectLoader::ReadGeometry(CPFileReader& reader, CPGameObject& object, const std::string& name)
{
    // The caller has to set a CPRenderObject as the render object first; the result of As is used
    // without a check.
    auto* mesh = object.Parts().GetRenderObject().As<CPRenderObject>();
    std::int32_t vertexCount = 0;
    if (!ReadCount(reader, kVertexBytes, "vertices", name, vertexCount))
        return false;
    std::vector<CPMeshVertex>& vertices = mesh->GetVertices();
    vertices.resize(vertexCount);
    // count × kVertexBytes bytes are read straight into the vertex array.
    reader.ReadBytes(vertices.data(), vertices.size() * kVertexBytes);
    // The colours from the file are replaced by the loader's vertex colour.
    for (CPMeshVertex& vertex : vertices)
        vertex.diffuse = m_vertexColour;

    std::int32_t indexCount = 0;
    if (!ReadCount(reader, kIndexBytes, "indices", name, indexCount))
        return false;
    std::vector<std::uint16_t>& indices = mesh->GetIndices();
    indices.resize(indexCount);
    reader.ReadBytes(indices.data(), indices.size() * kIndexBytes);
    // Each index must name an existing vertex; for example, index 10 with 8 vertices fails the
    // node and logs both numbers.
    for (std::uint16_t index : indices) {
        if (index >= vertices.size()) {
            LogLine("Mesh file \"" + reader.GetFileName() + "\": node \"" + name + "\" has the index " +
                    std::to_string(index) + " with " + std::to_string(vertices.size()) + " vertices");
            return false;
        }
    }
    // The world vertices start as a copy of the local ones.
    mesh->GetWorldVertices() = vertices;
    return true;
}

void CPRenderObjectLoader::AddCollisionParts(CPGameObject& object, const std::vector<PartRecord>& parts)
{
    CPPhysicsPart* physics = object.Parts().GetPhysicsPart();
    for (const PartRecord& part : parts) {
        // Part kinds other than box and cylinder are dropped entirely.
        if (part.kind != kBoxPart && part.kind != kCylinderPart)
            continue;
        // Without a body (an animated node of no mass) there is nothing to
        // collide with; box parts still give the object's pick boxes.
        if (physics)
            AddCollisionPart(*physics, part);
        if (part.kind == kBoxPart)
            object.Placement().GetPartBoxes().push_back(PartBox(part));
    }
}

CPObjectPtr CPRenderObjectLoader::ReadMeshNode(CPFileReader& reader, const SceneSections& sections,
                                               int option, int depth)
{
    if (TooDeep(reader, depth) || !NodeFits(reader, kMinPlainNode))
        return CPObjectPtr();
    // The node word is read and dropped.
    reader.ReadInt(); // node word
    const std::string name = ReadName(reader);
    auto* object = new CPGameObject(name);
    // The render object is set before ReadGeometry, which takes it back from the object.
    object->Parts().SetRenderObject(new CPRenderObject(object), CPGameObject::kMeshObject);
    if (!ReadGeometry(reader, *object, name))
        return Abandon(object);

    std::int32_t boxCount = 0;
    if (!ReadCount(reader, kPartBoxBytes, "part boxes", name, boxCount))
        return Abandon(object);
    // Each record gives the first vector from floats 0 to 2 and the second from floats 4 to 6; the
    // rest of the record is read and not used.
    for (std::int32_t i = 0; i < boxCount; ++i) {
        float record[kPartBoxBytes / 4];
        reader.ReadBytes(record, kPartBoxBytes);
        object->Placement().GetPartBoxes().emplace_back(Vector3{record[0], record[1], record[2]},
                                                        Vector3{record[4], record[5], record[6]});
    }

    std::int32_t childCount = 0;
    // Each child is counted against kMinPlainNode, the smallest size a child can take.
    if (!ReadCount(reader, kMinPlainNode, "children", name, childCount))
        return Abandon(object);
    for (std::int32_t i = 0; i < childCount; ++i) {
        CPObjectPtr child = ReadMeshNode(reader, sections, option, depth + 1);
        // A child that fails abandons this node together with the children already added.
        if (!child)
            return Abandon(object);
        object->AddChild(child);
    }
    // A name without a scene section gets a default SceneSection.
    ReadRenderDescription(object, sections.count(name) ? sections.at(name) : SceneSection(), option);
    return object;
}

CPObjectPtr CPRenderObjectLoader::ReadPhysicsMeshNode(CPFileReader& reader, const SceneSections& sections,
                                                      int option, int depth)
{
    if (TooDeep(reader, depth) || !NodeFits(reader, kMinPhysicsNode))
        return CPObjectPtr();
    reader.ReadInt(); // node word
    const std::string name = ReadName(reader);
    const Placement placement = ReadPlacement(reader);
    const PartRecord body = ReadPart(reader);

    auto* object = new CPGameObject(name);
    // A body that cannot be attached fails the node before any geometry is read.
    if (!AttachBody(*object, body))
        return Abandon(object);
    object->SetPosition(placement.position);
    // The object takes the conjugate of the rotation in the file.
    object->SetRotation(Conjugated(placement.rotation));

    object->Parts().SetRenderObject(new CPRenderObject(object), CPGameObject::kMeshObject);
    if (!ReadGeometry(reader, *object, name))
        return Abandon(object);
    // The box comes from the local vertices, so it can only be set once ReadGeometry has filled
    // them.
    object->SetBoundingBox(VertexBox(object->Parts().GetRenderObject().As<CPRenderObject>()->GetVertices()));

    std::vector<PartRecord> parts;
    if (!ReadParts(reader, name, parts))
        return Abandon(object);
    // The collision parts go in after the body, so that the physics part already exists.
    AddCollisionParts(*object, parts);

    std::int32_t childCount = 0;
    if (!ReadCount(reader, kMinPhysicsNode, "children", name, childCount))
        return Abandon(object);
    for (std::int32_t i = 0; i < childCount; ++i) {
        CPObjectPtr child = ReadPhysicsMeshNode(reader, sections, option, depth + 1);
        if (!child)
            return Abandon(object);
        object->AddChild(child);
    }
    ReadRenderDescription(object, sections.count(name) ? sections.at(name) : SceneSection(), option);
    return object;
}

CPObjectPtr CPRenderObjectLoader::ReadAnimatedNode(CPFileReader& reader, const SceneSections& sections,
                                                   int option, const std::string& animationName, int depth)
{
    if (TooDeep(reader, depth) || !NodeFits(reader, kMinAnimatedNode))
        return CPObjectPtr();
    // An animated node has no node word; its name comes first.
    const std::string name = ReadName(reader);
    ReadPlacement(reader); // the flip-book frames carry the placement
    const PartRecord body = ReadPart(reader);
    const PartRecord ownPart = ReadPart(reader);

    auto* object = new CPGameObject(name);
    // Only a body with mass is attached; without it there is no physics part, and
    // AddCollisionParts adds pick boxes only.
    if (body.mass > 0.0f && !AttachBody(*object, body))
        return Abandon(object);
    auto* animated = new CPAnimatedObject();
    animated->SetOwner(object);
    object->Parts().SetRenderObject(animated, CPGameObject::kAnimatedObject);

    CPAnimationCache* cache = GetAnimationCache();
    if (!cache) {
        LogLine("No animation cache to hold the frames of node \"" + name + "\" of \"" +
                reader.GetFileName() + "\"");
        return Abandon(object);
    }
    // The frames are looked up under the node's name joined by "&" to m_animatedMeshFile, and the
    // reader is handed over, so in the file the frame data follows the two part records.
    CPObjectPtr animation = cache->GetAnimation(name + "&" + m_animatedMeshFile, reader, m_vertexColour);
    if (!animation)
        return Abandon(object);
    animated->AddAnimation(animationName, animation);
    // An own part with mass gives the box; otherwise the bounds of the animation do.
    object->SetBoundingBox(ownPart.mass > 0.0f ? PartBox(ownPart) : animation.As<CPAnimation>()->GetBounds());

    std::vector<PartRecord> parts;
    if (!ReadParts(reader, name, parts))
        return Abandon(object);
    AddCollisionParts(*object, parts);

    std::int32_t childCount = 0;
    if (!ReadCount(reader, kMinAnimatedNode, "children", name, childCount))
        return Abandon(object);
    for (std::int32_t i = 0; i < childCount; ++i) {
        CPObjectPtr child = ReadAnimatedNode(reader, sections, option, animationName, depth + 1);
        if (!child)
            return Abandon(object);
        object->AddChild(child);
    }
    ReadRenderDescription(object, sections.count(name) ? sections.at(name) : SceneSection(), option);
    return object;
}

bool CPRenderObjectLoader::AddNodeAnimations(CPObjectPtr node, CPFileReader& reader,
                                             const std::string& animationName, int depth)
{
    // A null node, for a child name that is not in the tree, has its data skipped so that the
    // reader stays in step.
    auto* object = node.As<CPGameObject>();
    if (!object)
        return SkipAnimatedNode(reader, depth);
    // A child's name is read by the caller before this call, so the fields here start with the
    // placement.
    if (TooDeep(reader, depth) || !HasBytes(reader, kMinAnimatedBody, "fields", object->GetName()))
        return false;
    ReadPlacement(reader);
    ReadPart(reader); // body and own part come from the first file
    ReadPart(reader);

    CPAnimationCache* cache = GetAnimationCache();
    if (!cache) {
        LogLine("No animation cache to hold the frames of \"" + reader.GetFileName() + "\"");
        return false;
    }
    CPObjectPtr animation =
        cache->GetAnimation(object->GetName() + "&" + m_animatedMeshFile, reader, m_vertexColour);
    if (!animation)
        return false;
    // Only an animated render object takes the animation; any other node still has its frames
    // consumed.
    if (auto* animated = object->Parts().GetRenderObject().As<CPAnimatedObject>())
        animated->AddAnimation(animationName, animation);

    std::int32_t partCount = 0;
    if (!ReadCount(reader, kPartBytes, "collision parts", object->GetName(), partCount))
        return false;
    // The collision parts are skipped as count × kPartBytes, the same size ReadCount checked the
    // count against.
    SkipBytes(reader, static_cast<std::uint32_t>(partCount) * kPartBytes);

    std::int32_t childCount = 0;
    if (!ReadCount(reader, kMinAnimatedNode, "children", object->GetName(), childCount))
        return false;
    for (std::int32_t i = 0; i < childCount; ++i) {
        // Each child starts with its name, which picks the matching child of the tree the first
        // file built.
        if (!HasBytes(reader, kNameBytes, "child name", object->GetName()))
            return false;
        CPGameObject* child = ChildNamed(*object, ReadName(reader));
        if (!AddNodeAnimations(CPObjectPtr(child), reader, animationName, depth + 1))
            return false;
    }
    return true;
}

bool CPRenderObjectLoader::SkipAnimatedNode(CPFileReader& reader, int depth)
{
    // Stands in the logs for the name of the node being skipped.
    const std::string what = "(not in the tree)";
    if (TooDeep(reader, depth) || !HasBytes(reader, kMinAnimatedBody, "fields", what))
        return false;
    // The placement and the two part records are skipped, as AddNodeAnimations reads and drops
    // them.
    SkipBytes(reader, kPlacementBytes + 2 * kPartBytes);
    std::int32_t frameCount = 0;
    // Each frame takes at least 8 bytes: its two counts.
    if (!ReadCount(reader, 8, "animation frames", what, frameCount))
        return false;
    // The rate is read and dropped.
    reader.ReadFloat(); // rate
    for (std::int32_t frame = 0; frame < frameCount; ++frame) {
        std::int32_t count = 0;
        if (!ReadCount(reader, kVertexBytes, "frame vertices", what, count))
            return false;
        SkipBytes(reader, static_cast<std::uint32_t>(count) * kVertexBytes);
        if (!ReadCount(reader, kIndexBytes, "frame indices", what, count))
            return false;
        SkipBytes(reader, static_cast<std::uint32_t>(count) * kIndexBytes);
    }
    std::int32_t partCount = 0;
    if (!ReadCount(reader, kPartBytes, "collision parts", what, partCount))
        return false;
    SkipBytes(reader, static_cast<std::uint32_t>(partCount) * kPartBytes);
    std::int32_t childCount = 0;
    // Each child takes at least its name and its fixed fields.
    if (!ReadCount(reader, kNameBytes + kMinAnimatedBody, "children", what, childCount))
        return false;
    for (std::int32_t i = 0; i < childCount; ++i) {
        // The child's name is skipped unread, since a skipped node has no tree to match it
        // against.
        SkipBytes(reader, kNameBytes);
        if (!SkipAnimatedNode(reader, depth + 1))
            return false;
    }
    return true;
}
