/*
 * Gives writable access to the handling's tuning values by number.
 */
#include "game/CarHandling.h"

float* CPCarHandling::TuningField(std::int32_t index)
{
    // The order fixes the numbers: 0 is sensorInset, 3 is wheelRadius and 18 is pitchInertion. Any
    // index out of range gets null.
    float* const fields[kTuningCount] = {
        &sensorInset,   &sensorHeight,  &sensorLength, &wheelRadius,   &frontMinRadius,
        &backMinRadius, &springFront,   &springRear,   &damping,       &maxFrontSpeed,
        &maxRearSpeed,  &frictionFront, &frictionBack, &slideFriction, &accelFront,
        &accelBack,     &brake,         &yawInertion,  &pitchInertion,
    };
    if (index < 0 || index >= kTuningCount)
        return nullptr;
    return fields[index];
}
