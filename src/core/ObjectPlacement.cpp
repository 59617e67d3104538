#include "core/ObjectPlacement.h"

#include "core/GameObject.h"
#include "core/GameObjectParts.h"
#include "platform/Math.h"

namespace {

// The source of the shape and local stamps of all objects.
std::uint64_t g_lastStamp = 0;

std::uint64_t NextStamp() { return ++g_lastStamp; }

} // namespace

CPObjectPlacement::CPObjectPlacement(CPGameObject& object)
    : m_object(object), m_parentMatrix(IdentityMatrix()), m_localMatrix(IdentityMatrix()),
      m_worldMatrix(IdentityMatrix()), m_partTransform(IdentityMatrix())
{
    Reshaped();
}

CPObjectPlacement& CPObjectPlacement::ChildAt(std::size_t index) const
{
    return m_object.Tree().GetChildAt(index)->Placement();
}

std::size_t CPObjectPlacement::ChildCount() const { return m_object.Tree().GetChildren().size(); }

void CPObjectPlacement::MarkMoved()
{
    // Left for later, the object is placed as it stood before the move.
    SettlePlacement();
    TouchTree();
    m_localStale = true;
    m_boundsValid = false;
    m_dirty = true;
}

void CPObjectPlacement::MoveTo(const Vector3& position)
{
    m_position = position;
    MarkMoved();
}

void CPObjectPlacement::TurnTo(const Quaternion& rotation)
{
    m_rotation = rotation;
    MarkMoved();
}

void CPObjectPlacement::FollowBody(const Vector3& position, const Quaternion& rotation)
{
    const bool samePlace = position.x == m_position.x && position.y == m_position.y &&
                           position.z == m_position.z && rotation.x == m_rotation.x &&
                           rotation.y == m_rotation.y && rotation.z == m_rotation.z &&
                           rotation.w == m_rotation.w;
    if (samePlace)
        return;
    const CPObjectTree& tree = m_object.Tree();
    for (std::size_t i = 1; i < tree.GetLinkedObjects().size(); ++i) {
        if (CPGameObject* linked = tree.GetLinkedAt(i)) {
            linked->SetPosition(position);
            linked->SetRotation(rotation);
        }
    }
    m_position = position;
    m_rotation = rotation;
    MarkMoved();
}

void CPObjectPlacement::SetPartTransform(const Matrix4& transform)
{
    m_partTransform = transform;
    m_hasPartTransform = true;
    MarkMoved();
}

void CPObjectPlacement::UpdateBounds()
{
    SettlePlacement();
    if (!m_dirty)
        return;
    SettleBoxesUpward();
    Place(true);
}

void CPObjectPlacement::UpdatePlacement()
{
    SettlePlacement();
    if (!m_dirty)
        return;
    SettleBoxesUpward();
    Place(false);
}

void CPObjectPlacement::RemakeLocalMatrix()
{
    // A moving parent rebuilds every part under it, while most parts keep
    // their place on the parent from one frame to the next.
    if (m_hasPartTransform)
        m_localMatrix = m_partTransform;
    else
        RotationTranslationInto(m_rotation, m_position, m_localMatrix);
    m_localStale = false;
    m_localStamp = NextStamp();
}

void CPObjectPlacement::Place(bool withBoxes)
{
    const CPObjectTree& tree = m_object.Tree();
    for (std::size_t i = 1; i < tree.GetLinkedObjects().size(); ++i) {
        if (CPGameObject* linked = tree.GetLinkedAt(i)) {
            if (withBoxes)
                linked->Placement().UpdateBounds();
            else
                linked->Placement().UpdatePlacement();
        }
    }

    RefreshLocalMatrix();
    MultiplyInto(m_localMatrix, m_parentMatrix, m_worldMatrix);
    m_placeLater = false;

    if (withBoxes) {
        PlaceOwnBoxes();
        PlaceChildrenWithBoxes();
        FinishBoxes();
    } else {
        for (std::size_t i = 0; i < ChildCount(); ++i) {
            CPObjectPlacement& child = ChildAt(i);
            // A part that covers the one before it has its local matrix:
            // nothing asks for the boxes of either yet.
            if (i > 0 && child.Covers(ChildAt(i - 1)))
                PlaceLater(child);
            else
                PlaceChild(child, false);
        }
    }
    m_boxesStale = !withBoxes;

    m_boundsValid = true;
    m_dirty = false;
    HandOverTransform();
}

void CPObjectPlacement::HandOverTransform()
{
    if (CPRenderPart* mesh = m_object.Parts().GetMeshPart())
        mesh->SetTransform(m_worldMatrix);
}

void CPObjectPlacement::PlaceChild(CPObjectPlacement& child, bool withBoxes)
{
    child.m_boundsValid = false;
    child.m_parentMatrix = m_worldMatrix;
    child.m_dirty = true;
    child.Place(withBoxes);
}

void CPObjectPlacement::PlaceLater(CPObjectPlacement& child)
{
    // As Place without boxes of parts with no levels of detail (Covers
    // checks the subtrees for them), but for the matrices; Covers has just
    // made the subtree's local matrices fresh, and anything that moves one
    // of them before the matrices are made settles them first.
    child.m_placeLater = true;
    child.m_boxesStale = true;
    child.m_boundsValid = true;
    child.m_dirty = false;
}

bool CPObjectPlacement::IsPlacementLeft() const
{
    for (const CPGameObject* up = &m_object; up; up = up->Tree().GetParentObject()) {
        if (up->Placement().m_placeLater)
            return true;
    }
    return false;
}

void CPObjectPlacement::SettlePath()
{
    if (CPGameObject* parent = m_object.Tree().GetParentObject())
        parent->Placement().SettlePath();
    if (m_placeLater)
        PlaceFromParent();
}

void CPObjectPlacement::PlaceFromParent()
{
    m_placeLater = false;
    // A part taken from its parent was settled first; one whose parent was
    // deleted keeps the matrices it had.
    const CPGameObject* parent = m_object.Tree().GetParentObject();
    if (!parent)
        return;
    m_parentMatrix = parent->Placement().m_worldMatrix;
    RefreshLocalMatrix();
    MultiplyInto(m_localMatrix, m_parentMatrix, m_worldMatrix);
    HandOverTransform();
    for (std::size_t i = 0; i < ChildCount(); ++i)
        PlaceLater(ChildAt(i));
}

void CPObjectPlacement::PlaceChildrenWithBoxes()
{
    const std::size_t count = ChildCount();
    for (std::size_t i = 0; i < count;) {
        // A run of parts each inside the next (a flare's sizes) adds
        // nothing to this object's boxes beyond its last part's, once that
        // one's extremes are known to be exact: the others only take their
        // places and build their boxes when read.
        std::size_t last = i;
        while (last + 1 < count && ChildAt(last + 1).Covers(ChildAt(last)))
            ++last;
        CPObjectPlacement& cover = ChildAt(last);
        PlaceChild(cover, true);
        const bool covered = last > i && cover.ExtremesExactBelow();
        for (; i < last; ++i) {
            if (covered) {
                PlaceLater(ChildAt(i));
            } else {
                PlaceChild(ChildAt(i), true);
                MergeChildBoxes(ChildAt(i));
            }
        }
        MergeChildBoxes(cover);
        ++i;
    }
}

bool CPObjectPlacement::Covers(CPObjectPlacement& inner)
{
    if (ChildCount() != 0 || inner.ChildCount() != 0)
        return CoversTree(inner);
    // Equal local matrices under one parent give equal world matrices to
    // the bit. Boxes about them that nest in the parts' own space keep
    // nesting in the world and in the shadow: rounded products and sums
    // never shrink as their terms grow, and the outer part's sums stay
    // finite (Place checks that), so the inner part's do as well.
    if (m_coverInner != &inner || m_coverShapeStamp != m_shapeStamp ||
        m_coverInnerShapeStamp != inner.m_shapeStamp) {
        m_coverInner = &inner;
        m_coverShapeStamp = m_shapeStamp;
        m_coverInnerShapeStamp = inner.m_shapeStamp;
        m_coverShapesNest = NestsByShape(inner);
        m_coverLocalStamp = m_coverInnerLocalStamp = 0;
    }
    if (!m_coverShapesNest)
        return false;
    RefreshLocalMatrix();
    inner.RefreshLocalMatrix();
    if (m_coverLocalStamp != m_localStamp || m_coverInnerLocalStamp != inner.m_localStamp) {
        m_coverLocalStamp = m_localStamp;
        m_coverInnerLocalStamp = inner.m_localStamp;
        m_coverLocalsEqual = BitwiseEqual(m_localMatrix, inner.m_localMatrix);
    }
    return m_coverLocalsEqual;
}

bool CPObjectPlacement::CoversTree(CPObjectPlacement& inner)
{
    // A car's guns stand in one place, each with its flashes, and most of
    // them differ by the width of a tube: the same holds of subtrees as of
    // single parts when they match part for part, each pair by its shape
    // and its local matrix. The answer holds while nothing in either
    // subtree is moved or reshaped.
    if (m_coverTreeInner != &inner || m_coverTreeStamp != m_treeStamp ||
        m_coverInnerTreeStamp != inner.m_treeStamp) {
        m_coverTreeInner = &inner;
        m_coverTreeStamp = m_treeStamp;
        m_coverInnerTreeStamp = inner.m_treeStamp;
        m_coverTreeAnswer = MatchesTree(inner);
    }
    return m_coverTreeAnswer;
}

bool CPObjectPlacement::MatchesTree(CPObjectPlacement& inner)
{
    if (ChildCount() != inner.ChildCount() || !NestsAlone(inner))
        return false;
    RefreshLocalMatrix();
    inner.RefreshLocalMatrix();
    if (!BitwiseEqual(m_localMatrix, inner.m_localMatrix))
        return false;
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        if (!ChildAt(i).MatchesTree(inner.ChildAt(i)))
            return false;
    }
    return true;
}

bool CPObjectPlacement::ExtremesExactBelow() const
{
    if (!m_extremesExact)
        return false;
    // A child left for later was covered by the last part of its run, a
    // sibling checked here; it nests in that one by shape.
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        const CPObjectPlacement& child = ChildAt(i);
        if (!child.m_boxesStale && !child.ExtremesExactBelow())
            return false;
    }
    return true;
}

bool CPObjectPlacement::NestsByShape(const CPObjectPlacement& inner) const
{
    return ChildCount() == 0 && inner.ChildCount() == 0 && NestsAlone(inner);
}

bool CPObjectPlacement::NestsAlone(const CPObjectPlacement& inner) const
{
    // Both parts stand alone but for their children: no part boxes or
    // levels of detail.
    if (!m_partBoxes.empty() || !inner.m_partBoxes.empty() || m_object.Tree().GetLinkedObjects().size() > 1 ||
        inner.m_object.Tree().GetLinkedObjects().size() > 1)
        return false;
    if (!m_orientedAtOrigin || !inner.m_orientedAtOrigin || (inner.m_shadow && !m_shadow))
        return false;
    // A seen-only part counts for nothing, so it covers nothing either.
    if (m_visualOnly || inner.m_visualOnly)
        return false;
    return m_orientedBox.Encloses(inner.m_orientedBox);
}

void CPObjectPlacement::Reshaped()
{
    m_shapeStamp = NextStamp();
    TouchTree();
}

void CPObjectPlacement::TouchTree()
{
    const std::uint64_t stamp = NextStamp();
    for (CPGameObject* up = &m_object; up; up = up->Tree().GetParentObject())
        up->Placement().m_treeStamp = stamp;
}

void CPObjectPlacement::PlaceOwnBoxes()
{
    for (CPBoundingBox& box : m_partBoxes) {
        MultiplyInto(box.localMatrix, m_worldMatrix, box.worldMatrix);
        box.Transform();
    }
    if (m_orientedAtOrigin && IdentityKeeps(m_worldMatrix))
        m_orientedBox.worldMatrix = m_worldMatrix;
    else
        MultiplyInto(m_orientedBox.localMatrix, m_worldMatrix, m_orientedBox.worldMatrix);
    m_extremesExact = m_orientedBox.Transform();
    // FinishBoxes, which always follows, makes the centre and half size.
    m_ownBox.minimum = m_orientedBox.minimum;
    m_ownBox.maximum = m_orientedBox.maximum;
    m_treeBox.SetFromBoxes(m_partBoxes);
}

void CPObjectPlacement::MergeChildBoxes(const CPObjectPlacement& child)
{
    // The centres and half sizes are made once, after the last child:
    // nothing reads them on the way.
    if (child.m_visualOnly)
        return;
    m_treeBox.Extend(child.m_treeBox);
    m_ownBox.Extend(child.m_ownBox);
}

void CPObjectPlacement::FinishBoxes()
{
    if (ChildCount() != 0)
        m_treeBox.Recompute();
    if (m_shadow && !m_ownBox.AddShadow())
        m_extremesExact = false;
    m_ownBox.Recompute();
}

void CPObjectPlacement::BuildBoxes()
{
    PlaceOwnBoxes();
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        const CPObjectPlacement& child = ChildAt(i);
        child.SettleBoxes();
        MergeChildBoxes(child);
    }
    FinishBoxes();
    m_boxesStale = false;
}

void CPObjectPlacement::SettleBoxesUpward()
{
    SettlePlacement();
    // The highest object left for later takes in everything below it.
    CPObjectPlacement* highest = nullptr;
    for (CPGameObject* up = &m_object; up; up = up->Tree().GetParentObject()) {
        if (up->Placement().m_boxesStale)
            highest = &up->Placement();
    }
    if (highest)
        highest->BuildBoxes();
}

void CPObjectPlacement::SetBoundingBox(const CPBoundingBox& box)
{
    SettleBoxesUpward();
    m_orientedBox = box;
    m_orientedAtOrigin = IsExactIdentity(m_orientedBox.localMatrix);
    Reshaped();
    m_ownBox.SetFromBox(m_orientedBox);
}

void CPObjectPlacement::SetSecondPassRecursive(bool value)
{
    SetShadow(value);
    const CPObjectTree& tree = m_object.Tree();
    for (std::size_t i = 0; i < ChildCount(); ++i)
        ChildAt(i).SetSecondPassRecursive(value);
    for (std::size_t i = 1; i < tree.GetLinkedObjects().size(); ++i) {
        if (CPGameObject* linked = tree.GetLinkedAt(i))
            linked->Placement().SetSecondPassRecursive(value);
    }
}

void CPObjectPlacement::CopyBoxesFrom(const CPObjectPlacement& source)
{
    source.SettleBoxes();
    SettleBoxesUpward();
    m_orientedBox = source.m_orientedBox;
    m_orientedAtOrigin = source.m_orientedAtOrigin;
    m_ownBox = source.m_ownBox;
}

void CPObjectPlacement::CopyPartBoxesFrom(const CPObjectPlacement& source)
{
    // Parts left for later hold no part boxes.
    SettlePlacement();
    // Each part keeps its placement within the object; the world side is
    // rebuilt when the object is placed.
    for (const CPBoundingBox& box : source.m_partBoxes) {
        CPBoundingBox part(box.centre, box.halfExtents);
        part.orientation = box.orientation;
        part.localMatrix = box.localMatrix;
        m_partBoxes.push_back(part);
    }
}

void CPObjectPlacement::CopyPlaceFrom(const CPObjectPlacement& source)
{
    source.SettlePlacement();
    SettlePlacement();
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    m_parentMatrix = source.m_parentMatrix;
    m_localMatrix = source.m_localMatrix;
    m_worldMatrix = source.m_worldMatrix;
    m_partTransform = source.m_partTransform;
    m_hasPartTransform = source.m_hasPartTransform;
    MarkMoved();
    m_shadow = source.m_shadow;
    m_visualOnly = source.m_visualOnly;
}
