#pragma once

#include <cstdint>
#include <string>

class TiXmlDocument;

// How a car handles: the values its scene object's XML description gives
// (ReadCarHandling), each with the default a description that leaves it
// out keeps. Some are kept for the scripts and the tuning keys only and
// used by no step of the car (yaw inertion, brake, the two top speeds, the
// width).
struct CPCarHandling {
    static constexpr int kMaxWheels = 8;

    std::string shadowName;
    int wheelCount = 4;
    float sensorLength = 1.5f;
    float sensorInset = 0.0f;
    float sensorHeight = 0.0f;
    float wheelRadius = 0.5f;
    float frontMinRadius = 0.0f;
    float backMinRadius = 0.0f;
    float width = 0.0f;
    bool fixedMin = false;
    bool fixedMax = false;
    // Sensor hits are drawn as debug lines.
    bool debug = false;
    float springFront = 140.0f;
    float springRear = 150.0f;
    float damping = 150.0f;
    float maxFrontSpeed = 30.0f;
    float maxRearSpeed = 15.0f;
    float frictionFront = 100.0f;
    float frictionBack = 240.0f;
    float slideFriction = 0.9f;
    float accelFront = 100.0f;
    float accelBack = 100.0f;
    float brake = 100.0f;
    float yawInertion = 0.0f;
    float pitchInertion = 0.1f;

    // The values a tester may nudge while driving, by number: sensor
    // inset, sensor height, sensor length, wheel radius, front and back min
    // radius, front and rear spring, damping, max front and rear speed,
    // front and back friction, slide friction, front and back acceleration,
    // brake, yaw and pitch inertion. Null past the last.
    static constexpr std::int32_t kTuningCount = 19;
    float* TuningField(std::int32_t index);
};

// Copies the values of a car's description into `handling`; absent or
// unreadable values keep what is there. `carName` names the car in the
// log. With notify set and a speed angle given, tells the script object
// "jeep" "set_car_params" and "set_car_params2".
void ReadCarHandling(const TiXmlDocument& description, const std::string& carName, bool notify,
                     CPCarHandling& handling);
