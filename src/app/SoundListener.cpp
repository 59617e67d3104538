#include "app/SoundListener.h"

#include <cmath>

#include "Render/PerspectiveCamera.h"
#include "game/Camera.h"
#include "game/Level.h"
#include "platform/Math.h"
#include "platform/SoundDevice.h"
#include "platform/VectorMath.h"

namespace {

// How fast 3D sounds fade with distance. The sounds are loaded to be full
// within 1 unit, and the camera stands some 10 behind the car: at the
// natural rate the player's own gun would be 20 dB down. At this rate it
// is 5 dB down, a shot 100 away 21 dB, one across the circuit 30 dB.
constexpr float kRolloff = 0.1f;

} // namespace

void PlaceSoundListener(platform::SoundDevice& device, CPLevel* level)
{
    const auto* camera = level ? level->GetCamera().As<CPCamera>() : nullptr;
    CPPerspectiveCamera* view = camera ? camera->GetMainCamera() : nullptr;
    if (!view)
        return;
    platform::ListenerParameters listener;
    if (Failed(device.GetListener(&listener)))
        return;
    const Vector3 eye = view->Eye();
    const Vector3 ahead = view->Target() - eye;
    if (!IsFinite(eye) || !IsFinite(ahead))
        return;
    listener.position = eye;
    listener.velocity = Vector3{0.0f, 0.0f, 0.0f};
    // A camera looking straight down keeps the last heading it had; the
    // front must never lie along the top.
    const Vector3 flat{ahead.x, ahead.y, 0.0f};
    if (LengthSquared(flat) > 1e-6f)
        listener.front = Normalize(flat);
    else if (std::fabs(listener.front.z) > 0.99f)
        listener.front = Vector3{0.0f, -1.0f, 0.0f};
    listener.top = Vector3{0.0f, 0.0f, 1.0f};
    listener.rolloffFactor = kRolloff;
    device.SetListener(listener, platform::kApplyImmediate);
}
