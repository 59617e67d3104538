#include "app/SoundListener.h"

#include <cmath>

#include "Render/PerspectiveCamera.h"
#include "game/Camera.h"
#include "game/Level.h"
#include "platform/Math.h"
#include "platform/SoundDevice.h"
#include "platform/VectorMath.h"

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
    device.SetListener(listener, platform::kApplyImmediate);
}
