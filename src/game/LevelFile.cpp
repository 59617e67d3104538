/*
 * Reads a binary level file in order: header floats, a light count with its skipped light data,
 * object records and spline records. Each count is checked against the bytes left before anything
 * is allocated, and each record against read errors and non-finite values. Any failure goes
 * through Fail, which logs, stores the message in fault and empties objects and splines before
 * returning false.
 */
#include "game/LevelFile.h"

#include <cmath>

#include "core/FileReader.h"
#include "core/Log.h"
#include "game/Spline.h"

namespace {

// Rejects both NaN and infinity.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

Vector3 ReadVector(CPFileReader& reader)
{
    Vector3 v;
    v.x = reader.ReadFloat();
    v.y = reader.ReadFloat();
    v.z = reader.ReadFloat();
    return v;
}

// Whether count records of at least recordBytes each can still follow.
bool Fits(const CPFileReader& reader, std::int32_t count, std::uint32_t recordBytes)
{
    // The product is taken in 64 bits so a large count cannot overflow. For example, 1000 records
    // of 40 bytes need 40000 bytes left; a negative count always fails.
    return count >= 0 && static_cast<std::uint64_t>(count) * recordBytes <= reader.GetRemaining();
}

} // namespace

CPLevelFile::CPLevelFile() = default;
CPLevelFile::~CPLevelFile() = default;

bool CPLevelFile::Fail(const std::string& fileName, const std::string& what)
{
    LogLine("Level file \"" + fileName + "\": " + what);
    fault = what;
    // Records read before the failure are dropped, so a caller never sees a partial list.
    objects.clear();
    splines.clear();
    return false;
}

bool CPLevelFile::Read(const std::string& fileName)
{
    // Cleared first, so a successful read leaves fault empty.
    fault.clear();
    CPFileReader reader(fileName, false);
    // An empty file is reported the same way as one that cannot be loaded.
    if (Failed(reader.Load()) || reader.GetDataSize() == 0)
        return Fail(fileName, "cannot be read");

    for (float& value : header)
        value = reader.ReadFloat();
    lightCount = reader.ReadInt();
    // Header and count reads are checked together through the reader's error flag.
    if (reader.HasReadError())
        return Fail(fileName, "ends inside its header");
    if (lightCount > 0) {
        // For example, three lights take kFirstLightBytes plus two times kFurtherLightBytes.
        const std::uint64_t bytes =
            kFirstLightBytes + static_cast<std::uint64_t>(lightCount - 1) * kFurtherLightBytes;
        if (bytes > reader.GetRemaining())
            return Fail(fileName, "lists " + std::to_string(lightCount) + " lights, more than it holds");
        // Only the count matters: every level has the same fixed light.
        std::vector<std::uint8_t> skipped(static_cast<std::size_t>(bytes));
        reader.ReadBytes(skipped.data(), skipped.size());
    } else if (lightCount < 0) {
        return Fail(fileName, "has a negative light count (" + std::to_string(lightCount) + ")");
    }

    const std::int32_t objectCount = reader.ReadInt();
    if (reader.HasReadError())
        return Fail(fileName, "ends before its object count");
    if (!Fits(reader, objectCount, kMinObjectBytes))
        return Fail(fileName, "lists " + std::to_string(objectCount) + " objects, more than it holds");
    // The reservation is bounded by the Fits check above.
    objects.reserve(static_cast<std::size_t>(objectCount));
    for (std::int32_t i = 0; i < objectCount; ++i) {
        CPLevelObjectRecord record;
        record.name = reader.ReadString();
        record.position = ReadVector(reader);
        record.rotation.x = reader.ReadFloat();
        record.rotation.y = reader.ReadFloat();
        record.rotation.z = reader.ReadFloat();
        record.rotation.w = reader.ReadFloat();
        record.scale = ReadVector(reader);
        // One check after the record covers the name and all ten floats.
        if (reader.HasReadError())
            return Fail(fileName, "ends inside object record " + std::to_string(i));
        // A single non-finite value fails the whole file.
        if (!Finite(record.position) || !Finite(record.rotation) || !Finite(record.scale))
            return Fail(fileName,
                        "places the object \"" + record.name + "\" at a value that is not a number");
        objects.push_back(std::move(record));
    }

    const std::int32_t splineCount = reader.ReadInt();
    if (reader.HasReadError())
        return Fail(fileName, "ends before its spline count");
    if (!Fits(reader, splineCount, kMinSplineBytes))
        return Fail(fileName, "lists " + std::to_string(splineCount) + " splines, more than it holds");
    for (std::int32_t i = 0; i < splineCount; ++i) {
        auto spline = std::make_unique<CPSpline>();
        // Each spline reads its own record from the shared reader; the failure message shows
        // whatever name it had read so far.
        const bool loaded = spline->Load(reader);
        if (!loaded || reader.HasReadError())
            return Fail(fileName, "has a broken spline record " + std::to_string(i) + " (\"" +
                                      spline->GetSplineName() + "\")");
        splines.push_back(std::move(spline));
    }
    return true;
}
