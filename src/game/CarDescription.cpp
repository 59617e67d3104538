#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/ObjectRegistry.h"
#include "core/StringUtils.h"
#include "game/Car.h"
#include "game/GameImports.h"
#include "game/XmlNumber.h"

namespace {

const TiXmlElement* Child(const TiXmlNode* parent, const char* name)
{
    return parent ? parent->FirstChildElement(name) : nullptr;
}

const TiXmlElement* Path(const TiXmlNode* parent, const char* first, const char* second)
{
    return Child(Child(parent, first), second);
}

// A top-level element: a child of the document itself or, in a document
// wrapped in one root element ("<car>...</car>"), a child of that root.
const TiXmlElement* Top(const TiXmlDocument& document, const char* name)
{
    if (const TiXmlElement* element = document.FirstChildElement(name))
        return element;
    return Child(document.RootElement(), name);
}

std::optional<double> Number(const TiXmlElement* element, const char* attribute)
{
    return XmlNumber(element, attribute);
}

void ReadFloat(const TiXmlElement* element, const char* attribute, float& field)
{
    if (const auto number = Number(element, attribute))
        field = static_cast<float>(*number);
}

double NotifiedValue(const TiXmlElement* element, const char* attribute)
{
    return Number(element, attribute).value_or(0.0);
}

void ReadGeometry(const TiXmlElement* physics, const std::string& carName, CPCarHandling& handling)
{
    const TiXmlElement* wheels = Path(physics, "geometry", "wheels");
    if (!wheels)
        return;
    if (const auto count = Number(wheels, "count")) {
        const double whole = std::trunc(*count);
        if (whole < 0.0 || whole > CPCarHandling::kMaxWheels) {
            // Printed as a double: the count may lie far outside any integer.
            char asked[32];
            std::snprintf(asked, sizeof(asked), "%.15g", whole);
            LogLine("CPCar: " + carName + " asks for " + asked + " wheels; a car has 0 to 8");
        }
        handling.wheelCount =
            static_cast<int>(std::clamp(whole, 0.0, static_cast<double>(CPCarHandling::kMaxWheels)));
    }
    ReadFloat(wheels, "x", handling.sensorInset);
    ReadFloat(wheels, "y", handling.sensorHeight);
    ReadFloat(wheels, "length", handling.sensorLength);
    ReadFloat(wheels, "radius", handling.wheelRadius);
    ReadFloat(wheels, "front_min_radius", handling.frontMinRadius);
    ReadFloat(wheels, "back_min_radius", handling.backMinRadius);
    ReadFloat(wheels, "width", handling.width);
    if (const char* fixed = wheels->Attribute("fixed")) {
        std::string value(fixed);
        ToLowerString(value);
        handling.fixedMin = value == "min";
        handling.fixedMax = value == "max";
    }
}

void ReadParams(const TiXmlElement* physics, const TiXmlElement* camera, bool notify, CPCarHandling& handling)
{
    const TiXmlElement* params = Child(physics, "params");
    const TiXmlElement* wheels = Child(params, "wheels");
    ReadFloat(wheels, "spring1", handling.springFront);
    ReadFloat(wheels, "spring2", handling.springRear);
    ReadFloat(wheels, "damping", handling.damping);

    const TiXmlElement* speed = Child(params, "speed");
    const TiXmlElement* acceleration = Child(params, "acceleration");
    ReadFloat(speed, "max_front_speed", handling.maxFrontSpeed);
    ReadFloat(speed, "max_rear_speed", handling.maxRearSpeed);
    const auto angle = Number(speed, "angle");
    if (angle && notify) {
        // Values the description leaves out go to the scripts as 0.
        char text[160];
        std::snprintf(text, sizeof(text), "%.2f,%.2f,%.2f,%.2f", *angle, NotifiedValue(camera, "fov_div"),
                      NotifiedValue(acceleration, "accel_front"), NotifiedValue(acceleration, "accel_back"));
        CPObjectRegistry* registry = GetGameImports().registry;
        if (registry)
            registry->SendCommandByName("jeep", "set_car_params", text);
        std::snprintf(text, sizeof(text), "%.2f,%.2f", NotifiedValue(acceleration, "speed_front"),
                      NotifiedValue(acceleration, "speed_back"));
        if (registry)
            registry->SendCommandByName("jeep", "set_car_params2", text);
    }

    const TiXmlElement* friction = Child(params, "friction");
    ReadFloat(friction, "front", handling.frictionFront);
    ReadFloat(friction, "back", handling.frictionBack);
    ReadFloat(friction, "slide", handling.slideFriction);

    ReadFloat(acceleration, "front", handling.accelFront);
    ReadFloat(acceleration, "back", handling.accelBack);
    ReadFloat(acceleration, "brake", handling.brake);

    const TiXmlElement* inertion = Child(params, "inertion");
    ReadFloat(inertion, "yaw", handling.yawInertion);
    ReadFloat(inertion, "pitch", handling.pitchInertion);
}

} // namespace

void ReadCarHandling(const TiXmlDocument& description, const std::string& carName, bool notify,
                     CPCarHandling& handling)
{
    const TiXmlElement* physics = Top(description, "physics");
    ReadGeometry(physics, carName, handling);
    if (physics) {
        const char* debug = physics->Attribute("debug");
        if (debug && std::string(debug) == "true")
            handling.debug = true;
    }
    ReadParams(physics, Top(description, "camera"), notify, handling);
    if (const TiXmlElement* shadow = Child(Top(description, "render"), "shadow"))
        if (const char* name = shadow->Attribute("name"))
            handling.shadowName = name;
}

bool CPCar::ReadDescription(bool notify)
{
    const TiXmlDocument* document = m_owner ? &m_owner->Data().GetDescription() : nullptr;
    // A description named but not read yet is read now ("Data\Descriptions",
    // from disk or a pack); LoadDescription says in the log why it failed.
    if (document && !document->RootElement() && !m_owner->Data().GetDescriptionFile().empty())
        m_owner->LoadDescription();
    if (!document || !document->RootElement()) {
        LogLine("CPCar: " + (m_owner ? m_owner->GetName() : std::string("a car without owner")) +
                " has no description; the car keeps its default handling");
        return false;
    }
    ReadCarHandling(*document, m_owner->GetName(), notify, m_handling);
    return true;
}
