/*
 * Cuts a spline of cubic Bézier segments read from a file into straight lines of kLineLength each,
 * links them into a ring, and draws each line as a mesh triangle whose last two corners coincide.
 * Load installs the render object first, then runs ReadSegments, BuildLines (which calls FillLine
 * and CloseRing) and FinishMesh in that order, each writing into that object. FindClosestSegment
 * starts from a given line or the first one, walks the ring in both directions at once to find the
 * line nearest a point in x and y, and keeps its answer in m_currentLine. DropToGround can then
 * set every line's heights from the physics world.
 */
#include "game/Spline.h"

#include <algorithm>
#include <cmath>

#include "Render/Material.h"
#include "Render/MaterialLibrary.h"
#include "Render/RenderObject.h"
#include "core/FileReader.h"
#include "core/Log.h"
#include "core/Singletons.h"
#include "physics/PhysicsWorld.h"
#include "platform/Math.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Four points of three 4-byte floats each make up one segment in the file. The count read from the
// file is checked against this many bytes per segment.
constexpr std::uint32_t kSegmentRecordSize = 48;

Vector3 ReadPoint(CPFileReader& reader)
{
    Vector3 point;
    point.x = reader.ReadFloat();
    point.y = reader.ReadFloat();
    point.z = reader.ReadFloat();
    return point;
}

CPMeshVertex LineVertex(const Vector3& position)
{
    CPMeshVertex vertex;
    vertex.position = position;
    vertex.diffuse = 0xFFFFFFFF;
    return vertex;
}

// This is a square test in x and y only, and z is ignored. For q (1, 0) and half 2, the point (3,
// 1) is inside but (3.5, 1) is not.
bool Inside(const Vector3& point, const Vector3& q, float half)
{
    return std::fabs(point.x - q.x) <= half && std::fabs(point.y - q.y) <= half;
}

// A line counts as near when either of its ends lies in the square around the point.
bool LineInside(const Vector3& point, const CPLine& line, float half)
{
    return Inside(point, line.start, half) || Inside(point, line.end, half);
}

// This is the squared distance in x and y to the line's centre. Comparing squares needs no square
// root.
float DistanceSquared(const Vector3& point, const CPLine& line)
{
    const float dx = point.x - line.centre.x;
    const float dy = point.y - line.centre.y;
    return dx * dx + dy * dy;
}

// One of the two walkers of the search: not yet inside the square, inside,
// or gone out of it again.
struct Walker {
    // This is the line the walker visits next. FindClosestSegment moves it one step along the ring
    // after each Visit, whatever the state.
    CPLine* line = nullptr;
    int state = 0;

    // A line that is not near, met before the first near one, is passed over and the walk goes on.
    // Once the walker has been inside and then meets a line that is not near, it stops looking for
    // good (state 2).
    void Visit(const Vector3& point, float half, float& best, CPLine*& result)
    {
        if (state == 2)
            return;
        const bool inside = LineInside(point, *line, half);
        if (!inside) {
            if (state == 1)
                state = 2;
            return;
        }
        state = 1;
        const float distance = DistanceSquared(point, *line);
        if (distance < best) {
            best = distance;
            result = line;
        }
    }
};

} // namespace

// --- Segments --------------------------------------------------------------------

Vector3 CPSplineSegment::Evaluate(float t) const
{
    // These are the cubic Bernstein weights. t 0 gives b0 alone, t 1 gives b3 alone, and t 0.5
    // weighs the four points 1/8, 3/8, 3/8 and 1/8.
    const float s = 1.0f - t;
    const float w0 = s * s * s;
    const float w1 = 3.0f * s * s * t;
    const float w2 = 3.0f * s * t * t;
    const float w3 = t * t * t;
    return b0 * w0 + b1 * w1 + b2 * w2 + b3 * w3;
}

Vector3 CPSplineSegment::PointAtDistance(float d) const
{
    // A segment that measures nothing has no parameter for a distance: 0 / 0
    // would make every coordinate NaN.
    if (!(length > 0.0f))
        return b0;
    // The distance maps linearly to the parameter: d = length / 4 gives t 0.25. That point lies a
    // quarter of the way along only where the curve's speed is even.
    return Evaluate(d / length);
}

float CPSplineSegment::MeasureLength() const
{
    float measured = 0.0f;
    for (float t = 0.1f; t <= 1.0f; t += 0.1f)
        measured = Length(Evaluate(t) - b0);
    return measured;
}

// --- Spline ------------------------------------------------------------------------

CPSpline::CPSpline() : CPGameObject("CPSpline") {}

CPSpline::~CPSpline() { Clear(); }

void CPSpline::Clear()
{
    // The line pointers point into m_lines, so they are reset together with the lines they point
    // at. Load and the destructor both start from this empty state.
    m_segments.clear();
    m_firstLine = nullptr;
    m_currentLine = nullptr;
    m_lines.clear();
    m_totalLength = 0.0f;
}

void CPSpline::PointAtDistance(float distance, Vector3& point) const
{
    // Each segment's length is subtracted until the distance falls within a segment: lengths 10
    // and 20 with distance 25 give 15 along the second. A distance past the total leaves point
    // untouched, and BuildLines relies on that.
    float remaining = distance;
    for (const auto& segment : m_segments) {
        if (remaining <= segment->length) {
            point = segment->PointAtDistance(remaining);
            return;
        }
        remaining -= segment->length;
    }
}

bool CPSpline::Load(CPFileReader& reader)
{
    Clear();
    // The mesh is installed before any segment is read, because FillLine and FinishMesh write into
    // it.
    auto* mesh = new CPRenderObject(this);
    Parts().SetRenderObject(CPObjectPtr(mesh), kMeshObject);

    m_splineName = reader.ReadString();
    m_closed = reader.ReadInt() != 0;
    // After a failed read the spline has no segment and one unlinked line. m_firstLine stays null
    // from Clear, so FindClosestSegment answers 0.
    if (!ReadSegments(reader)) {
        m_segments.clear();
        m_totalLength = 0.0f;
        m_lines.push_back(std::make_unique<CPLine>());
        return false;
    }
    // A total of infinity or NaN, or one needing more than kMaxLines lines, is refused before
    // BuildLines runs. In this case the segments are kept, but again only one unlinked line
    // exists.
    if (!std::isfinite(m_totalLength) || m_totalLength / kLineLength > static_cast<float>(kMaxLines)) {
        LogLine("CPSpline: the spline \"" + m_splineName + "\" is too long to cut into lines");
        m_lines.push_back(std::make_unique<CPLine>());
        return false;
    }
    BuildLines();
    FinishMesh();
    return true;
}

bool CPSpline::ReadSegments(CPFileReader& reader)
{
    const std::int32_t count = reader.ReadInt();
    if (reader.HasReadError()) {
        LogLine("CPSpline: the spline record ends before its segments");
        return false;
    }
    // The count is compared by dividing the bytes left rather than multiplying the count, so it
    // cannot overflow. A count of zero or less reads nothing and returns true with a total of 0.
    // CloseRing then logs that no line came out.
    if (count > 0 && static_cast<std::uint32_t>(count) > reader.GetRemaining() / kSegmentRecordSize) {
        LogLine("CPSpline: the spline \"" + m_splineName + "\" lists " + std::to_string(count) +
                " segments, more than the file holds");
        return false;
    }
    m_totalLength = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        auto segment = std::make_unique<CPSplineSegment>();
        // Stored as start, end, then the two control points.
        segment->b0 = ReadPoint(reader);
        segment->b3 = ReadPoint(reader);
        segment->b1 = ReadPoint(reader);
        segment->b2 = ReadPoint(reader);
        segment->length = segment->MeasureLength();
        m_totalLength += segment->length;
        m_segments.push_back(std::move(segment));
    }
    return true;
}

void CPSpline::BuildLines()
{
    // Each filled line is followed by a fresh empty one. So m_lines always ends with one empty
    // line, which CloseRing leaves out of the ring.
    m_lines.push_back(std::make_unique<CPLine>());
    m_firstLine = m_lines.back().get();
    CPLine* current = m_firstLine;

    // A and B come out of one point that keeps its value when no segment
    // takes a distance.
    Vector3 point;
    // On an open spline, the last stretch that would run past the end keeps b equal to a and is
    // skipped below. Its lines therefore stop short of the end by less than kLineLength.
    for (float d = 0.0f; d < m_totalLength; d += kLineLength) {
        PointAtDistance(d, point);
        const Vector3 a = point;
        float d2 = d + kLineLength;
        Vector3 b = a;
        if (m_closed) {
            // Subtracting a total that is tiny next to d2 would change
            // nothing and loop for ever.
            if (d2 > m_totalLength) {
                // With a total of 25 and d2 of 27, fmod gives 2, so the last line reaches to 2
                // along the start and closes the loop. A d2 that is an exact multiple of the total
                // gives 0, which is taken as the very end.
                d2 = std::fmod(d2, m_totalLength);
                if (d2 == 0.0f)
                    d2 = m_totalLength;
            }
            PointAtDistance(d2, point);
            b = point;
        } else if (d2 <= m_totalLength) {
            PointAtDistance(d2, point);
            b = point;
        }
        // Also skips a stretch too short to give a direction (its squared
        // length underflows) and any point that is not a number.
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        if (!(dx * dx + dy * dy > 0.0f))
            continue;
        // The current empty line is filled first and then a new empty one is appended. This leaves
        // current on the empty tail when the loop ends.
        FillLine(*current, a, b);
        m_lines.push_back(std::make_unique<CPLine>());
        CPLine* added = m_lines.back().get();
        current->next = added;
        added->previous = current;
        current = added;
    }
    CloseRing(current);
}

void CPSpline::FillLine(CPLine& line, const Vector3& a, const Vector3& b)
{
    line.start = a;
    line.end = b;
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // length is above zero here, because BuildLines skips every stretch whose squared length is
    // not.
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length;
    const float uy = dy / length;
    // The normal is the unit direction turned a quarter turn clockwise: direction (1, 0) gives
    // normal (0, -1). With it, lineConstant makes normal · p + lineConstant zero for every point p
    // of the line in x and y.
    line.normal = {uy, -ux};
    line.lineConstant = ux * a.y - uy * a.x;
    // Rounding can put ux just past ±1, which lies outside acos's domain, so it is clamped first.
    const float c = std::clamp(ux, -1.0f, 1.0f);
    // The angle is pi plus the direction's own angle, within [0, 2 pi]. (1, 0) gives pi, (0, 1)
    // gives 3 pi / 2, (0, -1) gives pi / 2 and (-1, 0) gives 0.
    line.angle = uy > 0.0f ? kPi + std::acos(c) : kPi - std::acos(c);
    line.boundsMin = {std::min(a.x, b.x), std::min(a.y, b.y), 0.0f};
    line.boundsMax = {std::max(a.x, b.x), std::max(a.y, b.y), 0.0f};
    line.centre = (a + b) * 0.5f;

    auto* mesh = Parts().GetRenderObject().As<CPRenderObject>();
    auto& vertices = mesh->GetVertices();
    // k is the vertex count before this line's three vertices are added, so the three indices name
    // them. b is pushed twice, which makes a triangle with no area that shows as a line.
    const auto k = static_cast<std::uint16_t>(vertices.size());
    vertices.push_back(LineVertex(a));
    vertices.push_back(LineVertex(b));
    vertices.push_back(LineVertex(b));
    auto& indices = mesh->GetIndices();
    indices.push_back(k);
    indices.push_back(static_cast<std::uint16_t>(k + 1));
    indices.push_back(static_cast<std::uint16_t>(k + 2));
}

void CPSpline::CloseRing(CPLine* current)
{
    // current is the empty tail. Its previous line is the last filled one, or null when the loop
    // filled none.
    CPLine* last = current->previous;
    if (!last) {
        // Not one line was filled: the only line is the spare, and there is
        // no ring to search.
        LogLine("CPSpline: the spline \"" + m_splineName + "\" yields no line");
        m_firstLine = nullptr;
        m_currentLine = nullptr;
        return;
    }
    // With only one filled line, last is the first line, so that line links to itself both ways.
    m_firstLine->previous = last;
    last->next = m_firstLine;
    m_currentLine = m_firstLine;
}

void CPSpline::FinishMesh()
{
    auto* mesh = Parts().GetRenderObject().As<CPRenderObject>();
    if (CPMaterialLibrary* library = GetMaterialLibrary())
        mesh->SetMaterial(CPObjectPtr(library->GetMaterial("test.fx", {"error.tga"}, 10)));
    // The world vertices are a plain copy of the local ones, since the line points are already in
    // place.
    mesh->GetWorldVertices() = mesh->GetVertices();
}

void CPSpline::DropToGround()
{
    const CPPhysicsWorld* world = GetPhysicsWorld();
    if (!world)
        return;
    // The height is taken from the physics world's nearest vertex at the point's x and y, with z
    // set to 0, so the stored z has no effect on it.
    auto heightAt = [world](const Vector3& point) {
        return world->GetNearestVertexHeight({point.x, point.y, 0.0f});
    };
    // Every entry of m_lines gets its three heights set, the empty tail included.
    for (const auto& line : m_lines) {
        line->centre.z = heightAt(line->centre);
        line->start.z = heightAt(line->start);
        line->end.z = heightAt(line->end);
    }
}

float CPSpline::FindClosestSegment(const Vector3& point, float& halfSizeAndOffset, std::int32_t steps,
                                   CPLine*& line, std::int32_t)
{
    // A null line starts the walk at the first line, and so does any given line that is outside
    // the ring.
    CPLine* start = line ? line : m_firstLine;
    // A line outside the ring (the spare one, which has no next line)
    // cannot start a walk.
    if (start && (!start->previous || !start->next))
        start = m_firstLine;
    // With no ring, the offset and the line come back cleared and the answer is 0.
    if (!start || !m_firstLine) {
        halfSizeAndOffset = 0.0f;
        line = nullptr;
        return 0.0f;
    }
    // On entry halfSizeAndOffset holds the half size of the search square. On return it holds the
    // point's signed offset from the answered line.
    const float half = halfSizeAndOffset;
    m_currentLine = start;
    // A visited line replaces the answer only if its centre's squared distance is below this
    // value, for example 500 for half 5. Otherwise the starting line stays the answer.
    float best = 100.0f * half;
    CPLine* result = start;

    // The two walkers start from the start line's neighbours. Each already counts as inside when
    // the start line's end on its side lies in the square.
    Walker backward{start->previous, 0};
    Walker forward{start->next, 0};
    if (Inside(point, start->start, half))
        backward.state = 1;
    if (Inside(point, start->end, half))
        forward.state = 1;
    if (backward.state == 1 || forward.state == 1)
        best = std::min(best, DistanceSquared(point, *start));

    // The walk stops once both walkers have gone out of the square, or when they reach the same
    // line.
    while (!(backward.state == 2 && forward.state == 2) && backward.line != forward.line) {
        backward.Visit(point, half, best, result);
        forward.Visit(point, half, best, result);
        backward.line = backward.line->previous;
        forward.line = forward.line->next;
    }
    m_currentLine = result;
    line = result;

    const CPLine* answered = result;
    // The answer can be taken `steps` lines back from the nearest one. A count of zero or less
    // keeps the nearest line.
    for (std::int32_t i = 0; i < steps; ++i)
        answered = answered->previous;

    const Vector3& a = answered->start;
    const Vector3& b = answered->end;
    // For a (0, 0) and b (1, 0), the point (0, 1) gives -1 and the point (0, -1) gives 1. So
    // points to the left of the line's direction come out negative.
    halfSizeAndOffset = ((a.x - b.x) * point.y + (b.y - a.y) * point.x - (b.y * a.x - b.x * a.y)) /
                        std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    return answered->angle;
}
