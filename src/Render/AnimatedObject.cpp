/*
 * Plays one flip-book animation per object: AddAnimation or StartAnimation picks the animation,
 * Advance turns game time into a frame index while counting passes, and WriteVertices or
 * SkipVertices advance and then write or skip that frame. GetVertexCount and GetIndexCount run
 * PredictFrame, which makes the same choice as Advance without changing any state, so the batch
 * sizes the frame it is about to receive. m_advancedAt lets Advance run once per game time,
 * whichever of the object list or the draw reaches it first. Notify carries commands to the
 * listener through the registry.
 */
#include "Render/AnimatedObject.h"

#include <algorithm>

#include "Render/AnimatedObjectList.h"
#include "Render/Animation.h"
#include "Render/PartAnimation.h"
#include "Render/RenderImports.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/ObjectHandle.h"
#include "core/ObjectRegistry.h"
#include "core/Singletons.h"
#include "platform/Math.h"

namespace {

// Initial bucket count handed to the animation map's constructor.
const std::size_t kBucketHint = 100;

// The second-to-last frame, where a stopped animation rests; the only one
// of a single-frame animation.
int RestingFrame(const CPAnimation& animation)
{
    return std::max(0, static_cast<int>(animation.GetFrames().size()) - 2);
}

} // namespace

// Joins the list the render imports hold, if there is one; the list's Add sets m_list, which the
// destructor later uses to leave it.
CPAnimatedObject::CPAnimatedObject() : m_animations(kBucketHint)
{
    if (CPAnimatedObjectList* list = GetRenderImports().animatedObjects)
        list->Add(this);
}

CPAnimatedObject::~CPAnimatedObject()
{
    // A list destroyed first clears m_list, so a list that is gone is never called.
    if (m_list)
        m_list->Remove(this);
}

// --- Animations --------------------------------------------------------------

void CPAnimatedObject::AddAnimation(const std::string& name, CPObjectPtr animation)
{
    // Anything that is not a CPAnimation is dropped without being stored.
    auto* added = animation.As<CPAnimation>();
    if (!added)
        return;
    m_animations[name] = animation;
    // Only the first animation added starts playing; later ones are stored while the playing one
    // and m_name are left as they are.
    if (m_animation)
        return;
    m_animation = added;
    m_animationRef = animation;
    m_stopped = false;
}

bool CPAnimatedObject::StartAnimation(const CPAnimationRequest& request, bool restart, double gameTime)
{
    // Asking again for the playing name without restart returns before any timing is touched, so
    // the pass count and start time are kept.
    if (!restart && request.name == m_name)
        return false;
    auto found = m_animations.find(request.name);
    if (found == m_animations.end() || !found->second)
        return false;

    m_name = request.name;
    m_animation = found->second.As<CPAnimation>();
    m_animationRef = found->second;
    // A delay puts the start in the future; ElapsedAt is then negative, which ChooseFrame shows as
    // frame 0.
    m_startTime = static_cast<float>(gameTime + request.delay);
    m_loopLimit = request.loopLimit;
    m_loopsDone = 0;
    // -1 means the report frame has not fired yet in this pass.
    m_reportedFrame = -1;
    m_reportFrame = request.reportFrame;
    m_speed = request.speed;
    // -1 means nothing has been shown yet, so the first Advance cannot count a wrap.
    m_currentFrame = -1;
    m_listener = request.listener;
    m_stopped = false;
    // Far below any game time, so the next Advance runs even at the game time of an earlier one.
    m_advancedAt = -1.0e300;
    if (m_hasEffects)
        m_effects.Reset();
    return true;
}

void CPAnimatedObject::CopyFrom(CPObjectPtr source)
{
    const auto* from = source.As<CPAnimatedObject>();
    if (!from || from == this)
        return;
    // Merges: the source's names overwrite entries of the same name, and this object's other
    // animations stay.
    for (const auto& entry : from->m_animations)
        m_animations[entry.first] = entry.second;
    m_animation = from->m_animation;
    m_animationRef = from->m_animationRef;
    m_startTime = from->m_startTime;
    m_loopLimit = from->m_loopLimit;
    m_loopsDone = from->m_loopsDone;
    m_reportedFrame = from->m_reportedFrame;
    m_reportFrame = from->m_reportFrame;
    m_speed = from->m_speed;
    m_listener = from->m_listener;
    m_currentFrame = from->m_currentFrame;
    m_stopped = from->m_stopped;
    m_name = from->m_name;
    m_material = from->m_material;
    m_hasEffects = from->m_hasEffects;
    // m_owner, m_list and m_advancedAt are not copied, so the copy keeps its own owner and its own
    // list entry.
    m_effects = from->m_effects;
}

// --- Choosing the frame ------------------------------------------------------

float CPAnimatedObject::ElapsedAt(double gameTime) const
{
    // Game time since the start, scaled by speed; for example, start 10, time 12.5 and speed 2
    // give 5.
    return static_cast<float>((gameTime - m_startTime) * m_speed);
}

const CPAnimationFrame* CPAnimatedObject::FrameAt(int index) const
{
    // A negative index, as in -1 for nothing shown, yields no frame.
    if (!m_animation || index < 0)
        return nullptr;
    const auto& frames = m_animation->GetFrames();
    if (frames.empty())
        return nullptr;
    // A reload may have left fewer frames than the index was taken from.
    return &frames[std::min<std::size_t>(static_cast<std::size_t>(index), frames.size() - 1)];
}

// Mirrors Advance: a chosen index below the current one is a wrap, and a wrap that completes the
// last allowed pass yields the resting frame. For example, with limit 2, one loop done, current 4
// and chosen 1, 1+1 >= 2, so it stops and returns the resting frame.
int CPAnimatedObject::PredictFrame(float elapsed, bool* stops) const
{
    if (stops)
        *stops = false;
    if (!m_animation)
        return -1;
    // A stopped animation keeps showing the frame it stopped on.
    if (m_stopped)
        return m_currentFrame;
    const int chosen = m_animation->ChooseFrame(elapsed);
    if (chosen < 0)
        return -1;
    const bool wraps = m_currentFrame >= 0 && m_currentFrame > chosen;
    if (wraps && m_loopLimit > 0 && m_loopsDone + 1 >= m_loopLimit) {
        if (stops)
            *stops = true;
        return RestingFrame(*m_animation);
    }
    return chosen;
}

int CPAnimatedObject::GetVertexCount()
{
    // Reads the same clock that WriteVertices advances to, so the count matches the frame written
    // at that game time.
    const CPAnimationFrame* frame = FrameAt(PredictFrame(ElapsedAt(GetGameClock().gameTime), nullptr));
    return frame ? static_cast<int>(frame->vertices.size()) : 0;
}

int CPAnimatedObject::GetIndexCount()
{
    const CPAnimationFrame* frame = FrameAt(PredictFrame(ElapsedAt(GetGameClock().gameTime), nullptr));
    return frame ? static_cast<int>(frame->indices.size()) : 0;
}

void CPAnimatedObject::Notify(const char* command) const
{
    CPObjectRegistry* registry = GetRenderImports().registry;
    // Without a registry or a listener, nothing is sent.
    if (!registry || !m_listener)
        return;
    registry->SendCommandByObject(m_listener, command, FormatObjectHandle(m_listener.Get()));
}

// --- Writing -----------------------------------------------------------------

void CPAnimatedObject::WriteVertices(CPMeshVertex* vertices, std::uint16_t* indices, std::uint16_t base, int)
{
    if (!m_animation)
        return;
    // Does nothing if the object list has already advanced to this game time.
    Advance(GetGameClock().gameTime);
    if (const CPAnimationFrame* frame = FrameAt(m_currentFrame))
        WriteFrame(*frame, vertices, indices, base);
}

void CPAnimatedObject::SkipVertices(CPMeshVertex*, std::uint16_t*, std::uint16_t)
{
    if (!m_animation)
        return;
    Advance(GetGameClock().gameTime);
    // Moves the effect chain on only where a frame would have been written, keeping its state in
    // step with drawn frames.
    if (m_hasEffects && FrameAt(m_currentFrame))
        m_effects.Advance();
}

void CPAnimatedObject::Advance(double gameTime)
{
    if (!m_animation || gameTime == m_advancedAt)
        return;
    m_advancedAt = gameTime;
    if (!m_stopped) {
        const int chosen = m_animation->ChooseFrame(ElapsedAt(gameTime));
        if (chosen < 0)
            return;
        // A chosen index below the last one shown means the elapsed time wrapped past the
        // duration; for example, with 6 frames, shown 5 and chosen 0.
        if (m_currentFrame >= 0 && m_currentFrame > chosen) {
            // A new pass began.
            m_reportedFrame = -1;
            ++m_loopsDone;
            // A loop limit of 0 or less never stops.
            if (m_loopLimit > 0 && m_loopsDone >= m_loopLimit) {
                m_stopped = true;
                m_currentFrame = RestingFrame(*m_animation);
                Notify("animation_stopped");
                if (m_owner)
                    m_owner->ChooseEnemyAttack();
                // Clearing the name lets a later StartAnimation of the same name start again
                // without restart.
                m_name.clear();
            }
        }
        // Once stopped, the resting frame stays instead of the chosen one.
        if (!m_stopped)
            m_currentFrame = chosen;

        const int chosenNumber = m_animation->GetFrames()[chosen].frameNumber;
        // Fires at most once per pass, because m_reportedFrame returns to -1 at each wrap; the
        // check also runs on the step that stopped.
        if (m_reportFrame >= 0 && m_reportedFrame < 0 && chosenNumber >= m_reportFrame) {
            m_reportedFrame = chosenNumber;
            Notify("animation_report");
            if (m_owner)
                m_owner->HandleEnemyHit();
        }
    }
}

void CPAnimatedObject::WriteFrame(const CPAnimationFrame& frame, CPMeshVertex* vertices,
                                  std::uint16_t* indices, std::uint16_t base)
{
    // Without an owner, the frame is written as it was stored.
    const Matrix4 world = m_owner ? m_owner->Placement().GetWorldMatrix() : IdentityMatrix();
    const int vertexCount = static_cast<int>(frame.vertices.size());
    for (int i = 0; i < vertexCount; ++i) {
        const CPMeshVertex& in = frame.vertices[i];
        CPMeshVertex& out = vertices[i];
        out = in;
        out.position = TransformPoint(in.position, world);
        out.normal = TransformNormal(in.normal, world);
    }
    if (m_hasEffects)
        m_effects.Apply(vertices, vertices, vertexCount);

    const std::size_t indexCount = frame.indices.size();
    for (std::size_t i = 0; i < indexCount; ++i)
        indices[i] = static_cast<std::uint16_t>(frame.indices[i] + base);
    if (IsMirrorMatrix(world)) {
        // Keeps the triangles facing the camera under a mirroring owner.
        for (std::size_t i = 0; i + 2 < indexCount; i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
    }
}
