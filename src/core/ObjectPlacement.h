#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/AxisBox.h"
#include "core/BoundingBox.h"
#include "platform/MathTypes.h"

class CPGameObject;

// Where a game object stands and what it covers: its position and rotation,
// the matrices made from them, its oriented box, the boxes of its parts and
// the two axis-aligned boxes over them, and the shadow flag that widens
// them. Placing an object places its levels of detail and its subtree too,
// reached through the object's tree.
class CPObjectPlacement {
  public:
    explicit CPObjectPlacement(CPGameObject& object);
    CPObjectPlacement(const CPObjectPlacement&) = delete;
    CPObjectPlacement& operator=(const CPObjectPlacement&) = delete;

    const Vector3& GetPosition() const { return m_position; }
    const Quaternion& GetRotation() const { return m_rotation; }
    // The object's own share of SetPosition and SetRotation: the value, and
    // the matrices and bounds marked for rebuilding.
    void MoveTo(const Vector3& position);
    void TurnTo(const Quaternion& rotation);
    // Takes the place of the object's moving body after a physics step: as
    // SetPosition and SetRotation, without moving the body back. A body
    // that kept its place leaves the object's bounds as they are.
    void FollowBody(const Vector3& position, const Quaternion& rotation);

    // When the object moved: rebuilds its matrices (local = rotation, then
    // translation; world = local, then the parent's world), carries its
    // boxes into the world, does the same for its levels of detail and its
    // children, merges their boxes into its own and widens its own box by
    // its shadow. Hands the world matrix to a mesh render object.
    void UpdateBounds();
    // The same placement of the object and its subtree, matrices and mesh
    // transforms at once, with the boxes built from them only when they
    // are next read. For a part turned again under a parent that keeps
    // the merge of its earlier boxes (a turret aimed after its car was
    // placed): nothing may read the part's boxes before the car moves on,
    // and the car's own rebuild then places them again anyway. Boxes are
    // built with the shadow matrix of the time they are read.
    void UpdatePlacement();

    // Takes the box as the object's oriented box and rebuilds the own box.
    void SetBoundingBox(const CPBoundingBox& box);
    const CPBoundingBox& GetBoundingBox() const
    {
        SettleBoxes();
        return m_orientedBox;
    }
    // Boxes of the object's parts, each placed by its local matrix.
    std::vector<CPBoundingBox>& GetPartBoxes()
    {
        SettleBoxesUpward();
        Reshaped();
        return m_partBoxes;
    }
    const std::vector<CPBoundingBox>& GetPartBoxes() const
    {
        SettleBoxes();
        return m_partBoxes;
    }
    // Over the part boxes of the object and of all its descendants.
    const AxisBox& GetTreeBox() const
    {
        SettleBoxes();
        return m_treeBox;
    }
    // Over the oriented box, widened by the children's own boxes and the
    // shadow.
    const AxisBox& GetOwnBox() const
    {
        SettleBoxes();
        return m_ownBox;
    }

    // The transform a part animation places the object by: once set, it is
    // the object's local matrix in place of its rotation and position (the
    // keys of a track are whole local transforms, as the mesh files store
    // a part's placement). Setting it marks the matrices for rebuilding.
    void SetPartTransform(const Matrix4& transform);
    const Matrix4& GetPartTransform() const { return m_partTransform; }

    const Matrix4& GetParentMatrix() const
    {
        SettlePlacement();
        return m_parentMatrix;
    }
    // Places the object under a transform of its own choosing in place of
    // its parent's; the bounds are rebuilt on the next UpdateBounds.
    void SetParentMatrix(const Matrix4& matrix)
    {
        SettlePlacement();
        m_parentMatrix = matrix;
        m_boundsValid = false;
        m_dirty = true;
    }
    const Matrix4& GetLocalMatrix() const { return m_localMatrix; }
    const Matrix4& GetWorldMatrix() const
    {
        SettlePlacement();
        return m_worldMatrix;
    }

    bool IsDirty() const
    {
        SettlePlacement();
        return m_dirty;
    }
    void SetDirty(bool dirty)
    {
        SettlePlacement();
        m_dirty = dirty;
    }
    // Cleared whenever the object moves and set when its bounds are rebuilt;
    // the mesh render object clears it again once it has followed.
    bool IsBoundsValid() const
    {
        SettlePlacement();
        return m_boundsValid;
    }
    void SetBoundsValid(bool valid)
    {
        SettlePlacement();
        m_boundsValid = valid;
    }

    // Whether the object casts a shadow, drawn in a second pass.
    bool HasShadow() const { return m_shadow; }
    void SetShadow(bool shadow)
    {
        SettleBoxesUpward();
        m_shadow = shadow;
        Reshaped();
    }
    // A part that is only seen, such as the emitter of a car's exhaust
    // smoke: it and its subtree take no room in the parents' boxes and no
    // ray meets them, so hanging an effect on a car leaves its pick-ups,
    // hits and overlaps as they were. The parents take the change in at
    // their next UpdateBounds.
    bool IsVisualOnly() const { return m_visualOnly; }
    void SetVisualOnly(bool visualOnly)
    {
        SettleBoxesUpward();
        m_visualOnly = visualOnly;
        Reshaped();
    }
    // The shadow flag of this object, of its whole subtree and of the
    // levels of detail after the first entry, recursively.
    void SetSecondPassRecursive(bool value);

    // What a built object takes over from its prototype: the oriented and
    // own boxes, the part boxes (placed again later), and the placement
    // with the shadow flag, marked for rebuilding.
    void CopyBoxesFrom(const CPObjectPlacement& source);
    void CopyPartBoxesFrom(const CPObjectPlacement& source);
    void CopyPlaceFrom(const CPObjectPlacement& source);

    // Renews the shape stamp: the children, the part boxes, the levels of
    // detail, the oriented box or the shadow flag may have changed.
    void Reshaped();
    // Matrices left for later are made before anything reads them or the
    // flags placing sets: this object's, and first those of any ancestor
    // left for later, whose subtree waits with it. Then the mesh has the
    // world matrix too.
    void SettlePlacement() const
    {
        if (IsPlacementLeft())
            const_cast<CPObjectPlacement*>(this)->SettlePath();
    }
    // Whether the parent left this object's placement for later: its
    // subtree then holds no part boxes.
    bool IsLeftForLater() const { return m_placeLater; }
    // Boxes left for later are built before they are read...
    void SettleBoxes() const
    {
        SettlePlacement();
        if (m_boxesStale)
            const_cast<CPObjectPlacement*>(this)->BuildBoxes();
    }
    // ... and before anything they were to be built from changes: the
    // object's boxes, its children or its shadow flag, which the boxes of
    // its ancestors still take in as they were.
    void SettleBoxesUpward();

  private:
    // Placement of the object and its subtree, with or without the boxes.
    void Place(bool withBoxes);
    void RefreshLocalMatrix()
    {
        if (m_localStale)
            RemakeLocalMatrix();
    }
    void RemakeLocalMatrix();
    void MarkMoved();
    void PlaceChild(CPObjectPlacement& child, bool withBoxes);
    void PlaceChildrenWithBoxes();
    // Leaves the child's placement, and its subtree's, for when it is read:
    // for a child whose boxes this object need not take in now (one that a
    // twin Covers, or that Covers a twin), most often a hidden gun and its
    // flares that nothing reads until it fires. Whatever placing would set
    // (the flags, the boxes left for later) is set on the child as placing
    // would set it; its descendants wait with it.
    void PlaceLater(CPObjectPlacement& child);
    // Whether this object or an ancestor was left for later.
    bool IsPlacementLeft() const;
    // Places, from the root down to this object, every object left for
    // later on the way, each by its local matrix of the time it was left
    // (moving an object settles it first) under its parent's world matrix,
    // and leaves their children for later in turn.
    void SettlePath();
    void PlaceFromParent();
    void HandOverTransform();
    // Whether this part, the next one after the inner part under the same
    // parent, takes in every box the inner part would add to the parent's
    // boxes, provided its own extremes come out exact.
    bool Covers(CPObjectPlacement& inner);
    // Covers of parts with children: the two subtrees match part for part.
    bool CoversTree(CPObjectPlacement& inner);
    bool MatchesTree(CPObjectPlacement& inner);
    // Renews the tree stamp of the object and of its ancestors.
    void TouchTree();
    // Whether the placement with boxes just made found the extremes exact
    // here and in the subtree's parts whose boxes it built.
    bool ExtremesExactBelow() const;
    // The part of Covers of lone parts that holds until either is reshaped.
    bool NestsByShape(const CPObjectPlacement& inner) const;
    // NestsByShape but for the children.
    bool NestsAlone(const CPObjectPlacement& inner) const;
    // The boxes from the matrices as they stand, the object's own first,
    // then each child's merged in (stale children built first), then the
    // shadow.
    void PlaceOwnBoxes();
    void MergeChildBoxes(const CPObjectPlacement& child);
    void FinishBoxes();
    void BuildBoxes();
    CPObjectPlacement& ChildAt(std::size_t index) const;
    std::size_t ChildCount() const;

    CPGameObject& m_object;
    // The flags and stamps first: a parent reads and writes them for every
    // part at each of its placements, touching as few lines of the part as
    // it can; the matrices and boxes follow.
    bool m_dirty = true;
    // Set when the parent left this object's matrices for later.
    bool m_placeLater = false;
    // Set when the matrices were placed and the boxes left for later.
    bool m_boxesStale = false;
    // Set when the position, rotation or part transform changed since the
    // local matrix was last made from them.
    bool m_localStale = true;
    bool m_boundsValid = true;
    bool m_shadow = true;
    bool m_visualOnly = false;
    bool m_hasPartTransform = false;
    // Whether the oriented box's local matrix is the identity to the bit,
    // so that placing it may take the world matrix as it is.
    bool m_orientedAtOrigin = true;
    // Set by the last placement with boxes when the oriented box's extremes
    // and their shadow came from per-axis sums with every product finite.
    bool m_extremesExact = false;
    bool m_coverShapesNest = false;
    bool m_coverLocalsEqual = false;
    bool m_coverTreeAnswer = false;
    // Stamps drawn from one counter for every object, so that no two states
    // of any objects share one: the shape stamp is renewed by Reshaped, the
    // local stamp each time the local matrix is made.
    std::uint64_t m_shapeStamp = 0;
    std::uint64_t m_localStamp = 0;
    // What Covers last found for the part before this one (the two answers
    // above): whether the two nest by their shapes, and whether their local
    // matrices were the same, with the stamps both answers were found
    // under. A part's shape seldom changes and a rigid part's local matrix
    // is made once, while every placement of the parent asks again.
    const CPObjectPlacement* m_coverInner = nullptr;
    std::uint64_t m_coverShapeStamp = 0;
    std::uint64_t m_coverInnerShapeStamp = 0;
    std::uint64_t m_coverLocalStamp = 0;
    std::uint64_t m_coverInnerLocalStamp = 0;
    // Renewed whenever the object or anything below it is moved or
    // reshaped; CoversTree's answer for the part before this one, with the
    // tree stamps it was found under.
    std::uint64_t m_treeStamp = 0;
    const CPObjectPlacement* m_coverTreeInner = nullptr;
    std::uint64_t m_coverTreeStamp = 0;
    std::uint64_t m_coverInnerTreeStamp = 0;

    AxisBox m_treeBox;
    AxisBox m_ownBox;
    CPBoundingBox m_orientedBox;
    std::vector<CPBoundingBox> m_partBoxes;
    Matrix4 m_parentMatrix;
    Matrix4 m_localMatrix;
    Matrix4 m_worldMatrix;
    Matrix4 m_partTransform;
    Vector3 m_position;
    Quaternion m_rotation;
};
