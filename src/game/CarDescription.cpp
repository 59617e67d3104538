/*
 * Fills a car's handling from its owner's XML description. ReadDescription loads the document if
 * it is named but not yet read. It then hands the physics element to ReadGeometry for wheels and
 * sensors, and, with the camera element, to ReadParams for springs, speeds, friction, acceleration
 * and inertion; it also takes the shadow's name. The helpers pass null through, so a missing
 * element anywhere along a path yields null, and every read below it keeps the field's current
 * value. With notify set, ReadParams also sends a few values as text to the script object "jeep".
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/ObjectRegistry.h"
#include "core/Singletons.h"
#include "core/StringUtils.h"
#include "game/Car.h"
#include "game/XmlNumber.h"

namespace {

// A null parent yields null, so chained lookups need no checks of their own.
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
    // The document's own children are tried before the root's, so both a flat document and one
    // wrapped in a single root element work.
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
    // An absent or unreadable attribute leaves the field untouched, so it keeps its default.
    if (const auto number = Number(element, attribute))
        field = static_cast<float>(*number);
}

double NotifiedValue(const TiXmlElement* element, const char* attribute)
{
    // Unlike ReadFloat, a missing value here becomes 0 instead of being skipped.
    return Number(element, attribute).value_or(0.0);
}

} // namespace

bool CPCar::ReadDescription(bool notify)
{
    // The same document object is checked again after LoadDescription, so a load that fills it
    // lets the read go on.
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
    const TiXmlElement* physics = Top(*document, "physics");
    ReadGeometry(physics);
    if (physics) {
        const char* debug = physics->Attribute("debug");
        // Only the exact lowercase text "true" turns debug on; nothing here turns it off.
        if (debug && std::string(debug) == "true")
            m_debug = true;
    }
    ReadParams(physics, Top(*document, "camera"), notify);
    if (const TiXmlElement* shadow = Child(Top(*document, "render"), "shadow"))
        if (const char* name = shadow->Attribute("name"))
            m_shadowName = name;
    return true;
}

void CPCar::ReadGeometry(const TiXmlElement* physics)
{
    const TiXmlElement* wheels = Path(physics, "geometry", "wheels");
    if (!wheels)
        return;
    if (const auto count = Number(wheels, "count")) {
        // The count is truncated, logged when outside 0..8, then clamped: 2.9 gives 2; 9.7 gives 8
        // with a log line; -3 gives 0 with a log line.
        const double whole = std::trunc(*count);
        if (whole < 0.0 || whole > kMaxWheels) {
            // Printed as a double: the count may lie far outside any integer.
            char asked[32];
            std::snprintf(asked, sizeof(asked), "%.15g", whole);
            LogLine("CPCar: " + m_owner->GetName() + " asks for " + asked + " wheels; a car has 0 to 8");
        }
        m_wheelCount = static_cast<int>(std::clamp(whole, 0.0, static_cast<double>(kMaxWheels)));
    }
    ReadFloat(wheels, "x", m_sensorInset);
    ReadFloat(wheels, "y", m_sensorHeight);
    ReadFloat(wheels, "length", m_sensorLength);
    ReadFloat(wheels, "radius", m_wheelRadius);
    ReadFloat(wheels, "front_min_radius", m_frontMinRadius);
    ReadFloat(wheels, "back_min_radius", m_backMinRadius);
    ReadFloat(wheels, "width", m_width);
    // Compared case-insensitively: "MIN" sets only fixedMin, "max" sets only fixedMax, and any
    // other text clears both. An absent attribute leaves both as they were.
    if (const char* fixed = wheels->Attribute("fixed")) {
        std::string value(fixed);
        ToLowerString(value);
        m_fixedMin = value == "min";
        m_fixedMax = value == "max";
    }
}

void CPCar::ReadParams(const TiXmlElement* physics, const TiXmlElement* camera, bool notify)
{
    const TiXmlElement* params = Child(physics, "params");
    const TiXmlElement* wheels = Child(params, "wheels");
    ReadFloat(wheels, "spring1", m_springFront);
    ReadFloat(wheels, "spring2", m_springRear);
    ReadFloat(wheels, "damping", m_damping);

    const TiXmlElement* speed = Child(params, "speed");
    const TiXmlElement* acceleration = Child(params, "acceleration");
    ReadFloat(speed, "max_front_speed", m_maxFrontSpeed);
    ReadFloat(speed, "max_rear_speed", m_maxRearSpeed);
    const auto angle = Number(speed, "angle");
    // The script notice is sent only when the speed element gives an angle and notify is set.
    if (angle && notify) {
        // Values the description leaves out go to the scripts as 0.
        char text[160];
        // Each value is printed with two decimals. An angle of 0.5 with the other attributes
        // absent sends "0.50,0.00,0.00,0.00".
        std::snprintf(text, sizeof(text), "%.2f,%.2f,%.2f,%.2f", *angle, NotifiedValue(camera, "fov_div"),
                      NotifiedValue(acceleration, "accel_front"), NotifiedValue(acceleration, "accel_back"));
        CPObjectRegistry* registry = GetObjectRegistry();
        // Without a registry neither command is sent, though both texts are still formatted.
        if (registry)
            registry->SendCommandByName("jeep", "set_car_params", text);
        std::snprintf(text, sizeof(text), "%.2f,%.2f", NotifiedValue(acceleration, "speed_front"),
                      NotifiedValue(acceleration, "speed_back"));
        if (registry)
            registry->SendCommandByName("jeep", "set_car_params2", text);
    }

    const TiXmlElement* friction = Child(params, "friction");
    ReadFloat(friction, "front", m_frictionFront);
    ReadFloat(friction, "back", m_frictionBack);
    ReadFloat(friction, "slide", m_slideFriction);

    // The handling reads the attributes "front" and "back", not the "accel_front" and "accel_back"
    // sent to the scripts above.
    ReadFloat(acceleration, "front", m_accelFront);
    ReadFloat(acceleration, "back", m_accelBack);
    ReadFloat(acceleration, "brake", m_brake);

    const TiXmlElement* inertion = Child(params, "inertion");
    ReadFloat(inertion, "yaw", m_yawInertion);
    ReadFloat(inertion, "pitch", m_pitchInertion);
}
