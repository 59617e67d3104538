/*
 * Reads a sky description from a sky file and builds from it a dome mesh, sky parts and cloud
 * sets, then moves the sky's colours, angles and sizes each frame between keyframes at rates
 * worked out when each keyframe begins. A frame is one Step followed by one draw: Render does
 * both, or a caller may Step and later call DrawBehind. Step moves the state on and recolours the
 * dome's source vertices. The draw refills the dome's buffers only when those colours changed.
 * MoveOn then advances the keyframe and the cloud layer. Cloud layers fade the colours towards
 * greys of one channel and back, and the renderer, device and level are all reached through the
 * sky's imports.
 */
#include "DynamicSky/Skyscape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DynamicSky/SkyFile.h"
#include "DynamicSky/SkyLevel.h"
#include "Render/PRender.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "DynamicSky/SkyImports.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Degrees to radians, pi over 180; every angle read from the file is multiplied by it.
constexpr float kDegrees = 0.017453292f;
constexpr std::uint32_t kDomeColour = 0x80FFFFFF;
// The most brightness a dome vertex gains from the sun: glow is kMaxGlow times how far the
// vertex's inward normal points against the sun, so a dot of -0.5 adds 28 to each channel.
constexpr std::int32_t kMaxGlow = 56;

// Keeps each channel in 0..255, so adding rates frame after frame never leaves the byte range.
Vector3 ClampColour(const Vector3& c)
{
    return {std::clamp(c.x, 0.0f, 255.0f), std::clamp(c.y, 0.0f, 255.0f), std::clamp(c.z, 0.0f, 255.0f)};
}

// Channel 0 picks x, 1 picks y, and any other value picks z; greyChannel is always 0, 1 or 2 after
// ReadKeyframe.
float Channel(const Vector3& c, std::int32_t channel)
{
    return channel == 0 ? c.x : channel == 1 ? c.y : c.z;
}

// A colour component as a byte; a value that is no number counts as 0.
std::uint32_t Byte(float value)
{
    if (!(value > 0.0f))
        return 0;
    // Values truncate, so 127.9 gives 127.
    return value >= 255.0f ? 255u : static_cast<std::uint32_t>(value);
}

// Packs alpha into the top byte, then x, y and z into the next three bytes; for example alpha 255
// and (16, 32, 48) pack as 0xFF102030.
std::uint32_t Argb(float alpha, const Vector3& c)
{
    return Byte(alpha) << 24 | Byte(c.x) << 16 | Byte(c.y) << 8 | Byte(c.z);
}

// A light colour component in 0..1 as the byte it stands for.
float LightComponent(float value)
{
    const std::uint32_t byte = value >= 1.0f   ? 255u
                               : value <= 0.0f ? 0u
                                               : static_cast<std::uint32_t>(255.0f * value);
    // The byte is divided by 256, not 255, so 1.0 becomes 255/256 and 0.5 becomes 127/256.
    return static_cast<float>(byte) / 256.0f;
}

} // namespace

// One sky part as read: its base angle is already in radians, and its frame names keep the order
// in which they are added to the part.
struct CPSkyscape::PartDescription {
    Vector3 direction;
    float quadSize = 0.0f;
    float distance = 0.0f;
    float baseAngle = 0.0f;
    std::vector<std::string> frames;
};

// The header fields decide how many keyframes, parts and set names follow; Build moves the
// keyframes out of the description.
struct CPSkyscape::Description {
    float timeScale = 0.0f;
    std::int32_t startKeyframe = 0;
    float radius = 0.0f;
    float verticalScale = 0.0f;
    std::int32_t slices = 0;
    Vector3 centre;
    std::string texture;
    std::string effect;
    std::int32_t bands = 0;
    std::int32_t keyframeCount = 0;
    std::int32_t partCount = 0;
    std::string partEffects[2];
    std::int32_t setCount = 0;
    std::string layerFile;
    std::vector<SkyKeyframe> keyframes;
    std::vector<PartDescription> parts;
    std::vector<std::string> sets;
};

const Vector3& GetSunPosition()
{
    // Returned when there is no renderer, or its sky is not a skyscape, so callers always get a
    // vector to read.
    static const Vector3 kNone{};
    const CPRender* render = GetSkyImports().render;
    const auto* sky = render ? dynamic_cast<const CPSkyscape*>(render->GetSky()) : nullptr;
    return sky ? sky->GetSunPosition() : kNone;
}

void InstallSkyscape(CPRender& render)
{
    // From now on, each sky the renderer makes is a new skyscape.
    render.SetSkyFactory([] { return new CPSkyscape; });
}

CPSkyscape::CPSkyscape() = default;

CPSkyscape::~CPSkyscape() = default;

// ---- Loading ----

HResult CPSkyscape::Load(const std::string& fileName)
{
    CPSkyFile file(fileName);
    Description sky;
    const bool read = file.Open() && ReadDescription(file, sky);
    if (read)
        Build(sky);
    // Effect B is loaded even when the file fails to read, and then Build never runs.
    LoadEffectB(kLightEffectName);
    return read ? S_OK : E_FAIL;
}

bool CPSkyscape::ReadDescription(CPSkyFile& file, Description& sky) const
{
    // Records follow the header in a fixed order: every keyframe, then every part, then the
    // cloud-set names.
    if (!ReadHeader(file, sky))
        return false;
    // Records are appended as they are read, so a count larger than the
    // file reserves nothing.
    for (std::int32_t i = 0; i < sky.keyframeCount; ++i) {
        SkyKeyframe keyframe;
        if (!ReadKeyframe(file, sky, keyframe))
            return false;
        sky.keyframes.push_back(std::move(keyframe));
    }
    for (std::int32_t i = 0; i < sky.partCount; ++i) {
        PartDescription part;
        if (!ReadPart(file, part))
            return false;
        sky.parts.push_back(std::move(part));
    }
    for (std::int32_t i = 0; i < sky.setCount; ++i) {
        std::string name;
        if (!file.ReadName(name, "a cloud-set name"))
            return false;
        sky.sets.push_back(name);
    }
    return true;
}

bool CPSkyscape::ReadHeader(CPSkyFile& file, Description& sky) const
{
    // Each field is read in order, and failure is checked once after the last one.
    file.ReadFloat(sky.timeScale, "the time scale");
    file.ReadInt(sky.startKeyframe, "the starting keyframe");
    file.ReadFloat(sky.radius, "the dome radius");
    file.ReadFloat(sky.verticalScale, "the dome's vertical scale");
    file.ReadInt(sky.slices, "the dome's slice count");
    file.ReadVector(sky.centre, "the dome centre");
    file.ReadName(sky.texture, "the dome texture");
    file.ReadName(sky.effect, "the dome effect");
    file.ReadInt(sky.bands, "the band count");
    file.ReadInt(sky.keyframeCount, "the keyframe count");
    file.ReadInt(sky.partCount, "the sky-part count");
    file.ReadName(sky.partEffects[0], "the first sky-part effect");
    file.ReadName(sky.partEffects[1], "the second sky-part effect");
    file.ReadInt(sky.setCount, "the cloud-set count");
    file.ReadName(sky.layerFile, "the cloud-layer file");
    if (file.HasFailed())
        return false;

    if (sky.bands < 2)
        return file.Reject("a dome needs at least 2 bands, not " + std::to_string(sky.bands));
    // The dome has slices/4 rings above its bottom ring, so the slice count must divide by 4.
    if (sky.slices <= 0 || sky.slices % 4 != 0 || sky.slices > kMaxSlices)
        return file.Reject("the slice count " + std::to_string(sky.slices) +
                           " is not a multiple of 4 from 4 to " + std::to_string(kMaxSlices));
    // This is the number of rings each band spans in Build. For example, 32 slices with 3 bands
    // gives 32/8 = 4, and with 9 bands gives 32/32 = 1, while 10 bands gives 32/36 = 0 and is
    // rejected. The 64-bit product keeps 4 times a huge band count from overflowing.
    if (sky.slices / (4 * static_cast<std::int64_t>(sky.bands) - 4) < 1)
        return file.Reject(std::to_string(sky.slices) + " slices give no ring to each of " +
                           std::to_string(sky.bands) + " bands");
    if (sky.keyframeCount < 1)
        return file.Reject("a sky needs at least one keyframe");
    if (sky.partCount < 0 || sky.setCount < 0)
        return file.Reject("a count of sky parts or cloud sets is negative");
    // A start keyframe out of range falls back to the first one instead of failing the file.
    if (sky.startKeyframe < 0 || sky.startKeyframe >= sky.keyframeCount)
        sky.startKeyframe = 0;
    return true;
}

bool CPSkyscape::ReadKeyframe(CPSkyFile& file, const Description& sky, SkyKeyframe& keyframe) const
{
    file.ReadFloat(keyframe.duration, "a keyframe duration");
    file.ReadFloat(keyframe.level, "a keyframe level");
    file.ReadFloat(keyframe.domeAngle, "a keyframe dome angle");
    keyframe.domeAngle *= kDegrees;
    std::int32_t grey = 0;
    file.ReadInt(grey, "a keyframe grey channel");
    // Each keyframe has exactly one colour per band, so SetUpKeyframe can index the next
    // keyframe's bands by this one's.
    keyframe.bandColours.resize(static_cast<std::size_t>(sky.bands));
    for (Vector3& colour : keyframe.bandColours)
        file.ReadVector(colour, "a band colour");
    file.ReadVector(keyframe.sun, "a sun colour");
    file.ReadVector(keyframe.ambient, "an ambient colour");
    file.ReadVector(keyframe.colour4, "a keyframe colour 4");
    file.ReadVector(keyframe.colour3, "a keyframe colour 3");
    file.ReadVector(keyframe.fog, "a fog colour");
    file.ReadFloat(keyframe.extra.x, "an extra vector x");
    file.ReadFloat(keyframe.extra.y, "an extra vector y");
    file.ReadFloat(keyframe.extra.z, "an extra vector z");
    file.ReadInt(keyframe.brighten, "a brighten flag");
    // Each keyframe holds one angle, effect, size and frame step per part, which SetUpKeyframe and
    // Step index by part number.
    for (std::int32_t i = 0; i < sky.partCount && !file.HasFailed(); ++i) {
        float angle = 0.0f;
        float size = 0.0f;
        std::int32_t effect = 0;
        std::int32_t frameStep = 0;
        file.ReadFloat(angle, "a sky-part angle");
        file.ReadInt(effect, "a sky-part effect choice");
        file.ReadFloat(size, "a sky-part size");
        file.ReadInt(frameStep, "a sky-part frame step");
        keyframe.partAngles.push_back(angle * kDegrees);
        keyframe.partEffects.push_back(effect);
        keyframe.partSizes.push_back(size);
        keyframe.partFrameSteps.push_back(frameStep);
    }
    if (file.HasFailed())
        return false;
    if (grey < 1 || grey > 3)
        return file.Reject("a grey channel of " + std::to_string(grey) + " is not 1, 2 or 3");
    // Stored 0-based so that Channel can use it directly.
    keyframe.greyChannel = grey - 1;
    // Doubled values may pass 255; StepColours clamps the current colours as they move.
    if (keyframe.brighten != 0) {
        keyframe.sun *= 2.0f;
        keyframe.ambient *= 2.0f;
    }
    return true;
}

bool CPSkyscape::ReadPart(CPSkyFile& file, PartDescription& part) const
{
    std::int32_t frameCount = 0;
    file.ReadVector(part.direction, "a sky-part direction");
    file.ReadFloat(part.quadSize, "a sky-part quad size");
    file.ReadFloat(part.distance, "a sky-part distance");
    file.ReadFloat(part.baseAngle, "a sky-part base angle");
    part.baseAngle *= kDegrees;
    file.ReadInt(frameCount, "a sky-part frame count");
    if (file.HasFailed())
        return false;
    // Negative frame counts are rejected. Frame names are read one at a time, and the read stops
    // at the first name that fails.
    if (frameCount < 0)
        return file.Reject("a sky part has " + std::to_string(frameCount) + " frames");
    for (std::int32_t i = 0; i < frameCount; ++i) {
        std::string frame;
        if (!file.ReadName(frame, "a sky-part frame"))
            return false;
        part.frames.push_back(frame);
    }
    return true;
}

void CPSkyscape::Build(Description& sky)
{
    m_timeScale = sky.timeScale;
    BuildDome(sky.radius, sky.slices, sky.centre, sky.verticalScale);
    LoadTexture(sky.texture);
    LoadEffectA(sky.effect);
    m_bandCount = sky.bands;
    // With 32 slices and 3 bands, each band spans 32/(12-4) = 4 rings.
    m_ringsPerBand = sky.slices / (4 * sky.bands - 4);
    m_keyframes = std::move(sky.keyframes);

    // Parts must exist before SetUpKeyframe runs, because it sizes its per-part work by m_parts.
    for (const PartDescription& description : sky.parts) {
        auto part = std::make_unique<CPSkyPart>();
        part->SetEffectNames(sky.partEffects[0], sky.partEffects[1]);
        part->SetDirection(description.direction);
        part->SetDistance(description.distance);
        part->SetBaseAngle(description.baseAngle);
        for (const std::string& frame : description.frames)
            part->AddFrame(frame);
        part->BuildQuad(description.quadSize);
        m_parts.push_back(std::move(part));
    }

    for (const std::string& name : sky.sets) {
        auto set = std::make_unique<CPCloudSet>();
        set->Load(name);
        m_cloudSets[name] = std::move(set);
    }
    m_layerList.Load(sky.layerFile);

    const std::vector<CloudLayer>& layers = m_layerList.GetLayers();
    // The first layer starts with no fade, heading towards overcast. Its set is shown and becomes
    // the only active set, and its first target time is drawn.
    if (!layers.empty()) {
        m_currentLayer = layers.front();
        m_layerIndex = 0;
        m_layerTimer = 0.0f;
        m_fade = 0.0f;
        m_towardsOvercast = true;
        auto found = m_cloudSets.find(m_currentLayer.cloudSetName);
        if (found != m_cloudSets.end()) {
            found->second->SetShown(true, true);
            m_activeSets.push_back(found->second.get());
        }
        m_targetTime = DrawTargetTime();
    }

    // ReadHeader has already put the start keyframe in range.
    m_keyframeIndex = sky.startKeyframe;
    SetUpKeyframe();
}

void CPSkyscape::BuildDome(float radius, std::int32_t slices, const Vector3& centre, float verticalScale)
{
    m_radius = radius;
    m_slices = slices;
    m_centre = centre;
    m_verticalScale = verticalScale;

    // Ring r sits at the angle pi/2 - r*step. Ring 0 is the full-radius ring level with the
    // centre, and ring slices/4 shrinks to the single point verticalScale*radius above it. With 8
    // slices, the step is 45 degrees and the three rings sit at height factors 0, 0.707 and 1.
    const float step = (360.0f / static_cast<float>(slices)) * kDegrees;
    const std::int32_t lastRing = slices / 4;
    // Each ring repeats its first vertex at the end with u = 2, so the texture wraps without a
    // seam; 8 slices give 9 vertices per ring.
    const std::int32_t width = slices + 1;
    std::vector<CPMeshVertex> vertices(static_cast<std::size_t>((lastRing + 1) * width));
    for (std::int32_t r = 0; r <= lastRing; ++r) {
        const float elevation = kPi / 2.0f - static_cast<float>(r) * step;
        for (std::int32_t s = 0; s <= slices; ++s) {
            const float azimuth = static_cast<float>(s) * step;
            CPMeshVertex& vertex = vertices[static_cast<std::size_t>(r * width + s)];
            vertex.position = {centre.x + radius * std::sin(elevation) * std::cos(azimuth),
                               centre.y + radius * std::sin(elevation) * std::sin(azimuth),
                               centre.z + verticalScale * radius * std::cos(elevation)};
            // The normal points from the vertex towards the origin, and ColourRing dots it with
            // the sun direction.
            vertex.normal = Normalize(-vertex.position);
            vertex.diffuse = kDomeColour;
            vertex.uv1 = {2.0f * static_cast<float>(s) / static_cast<float>(slices),
                          1.5f * static_cast<float>(r) / static_cast<float>(lastRing + 1)};
        }
    }

    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<std::size_t>(6 * lastRing * slices));
    // Each cell between rings r and r+1 becomes two triangles: (a, a+w, a+w+1) and (a, a+w+1,
    // a+1).
    for (std::int32_t r = 0; r < lastRing; ++r) {
        for (std::int32_t s = 0; s < slices; ++s) {
            const auto a = static_cast<std::uint16_t>(r * width + s);
            const auto w = static_cast<std::uint16_t>(width);
            const std::uint16_t triangles[6] = {
                a, static_cast<std::uint16_t>(a + w),     static_cast<std::uint16_t>(a + w + 1),
                a, static_cast<std::uint16_t>(a + w + 1), static_cast<std::uint16_t>(a + 1)};
            indices.insert(indices.end(), triangles, triangles + 6);
        }
    }
    FillBuffers(vertices, indices, false);
}

const CPCloudSet* CPSkyscape::FindCloudSet(const std::string& name) const
{
    auto found = m_cloudSets.find(name);
    // Returns null when no set has that name.
    return found == m_cloudSets.end() ? nullptr : found->second.get();
}

// ---- Keyframes and colours ----

Vector3 CPSkyscape::Grey(const Vector3& colour, std::int32_t channel)
{
    // With channel 1, the colour (200, 100, 50) gives v = 100 and becomes (80, 80, 100); a v of 20
    // or less keeps only the blue part.
    const float v = Channel(colour, channel);
    if (v > 20.0f)
        return {v - 20.0f, v - 20.0f, v};
    return {0.0f, 0.0f, v};
}

float CPSkyscape::FadeRatio() const
{
    // A layer without fade time has nothing to fade over.
    if (!(m_currentLayer.fadeTime > 0.0f))
        return 0.0f;
    // Step keeps m_fade between 0 and fadeTime, so the ratio runs from 0 to 1; for example, a fade
    // of 2 over a fade time of 4 gives 0.5.
    return m_fade / m_currentLayer.fadeTime;
}

Vector3 CPSkyscape::Blend(const Vector3& current, const Vector3& overcast) const
{
    if (m_currentLayer.overcast == 0)
        return current;
    // With a ratio of 0.5, a current channel of 100 and an overcast channel of 60 blend to 80.
    return current + (overcast - current) * FadeRatio();
}

void CPSkyscape::SetUpKeyframe()
{
    const std::size_t count = m_keyframes.size();
    const std::size_t index = static_cast<std::size_t>(m_keyframeIndex);
    const bool last = index + 1 == count;
    const SkyKeyframe& key = m_keyframes[index];
    const SkyKeyframe& next = m_keyframes[last ? 0 : index + 1];
    // Copying the key into all three gives each vector, including the per-part ones, its size
    // before the rates are written into it by index.
    m_current = key;
    m_overcast = key;
    m_rates = key;
    m_bandWork.resize(key.bandColours.size());
    m_domeBands.resize(key.bandColours.size());
    m_domeColoured = false;

    // A keyframe that lasts no time has no rate of change.
    const float perTime = key.duration > 0.0f ? 1.0f / key.duration : 0.0f;
    for (std::size_t b = 0; b < key.bandColours.size(); ++b)
        m_rates.bandColours[b] = (next.bandColours[b] - key.bandColours[b]) * perTime;
    m_rates.level = (next.level - key.level) * perTime;
    m_rates.domeAngle = (next.domeAngle - key.domeAngle) * perTime;
    m_rates.extra = (next.extra - key.extra) * perTime;
    m_rates.ambient = (next.ambient - key.ambient) * perTime;
    m_rates.sun = (next.sun - key.sun) * perTime;
    m_rates.colour3 = (next.colour3 - key.colour3) * perTime;
    m_rates.colour4 = (next.colour4 - key.colour4) * perTime;
    m_rates.fog = (next.fog - key.fog) * perTime;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        m_rates.partSizes[i] = (next.partSizes[i] - key.partSizes[i]) * perTime;
        // From the last keyframe the parts go on round to the first.
        const float from = last ? key.partAngles[i] - 2.0f * kPi : key.partAngles[i];
        m_rates.partAngles[i] = (next.partAngles[i] - from) * perTime;
    }

    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        m_parts[i]->SelectEffect(key.partEffects[i]);
        // A frame step of 1 moves the part on by one frame, once, when the keyframe begins.
        if (key.partFrameSteps[i] == 1)
            m_parts[i]->NextFrame();
    }
}

void CPSkyscape::StepColours(float s)
{
    // Overcast greys are worked out only for overcast layers; otherwise Blend ignores them.
    const bool overcast = m_currentLayer.overcast != 0;
    const std::int32_t grey = m_current.greyChannel;
    for (std::size_t b = 0; b < m_current.bandColours.size(); ++b) {
        m_current.bandColours[b] = ClampColour(m_current.bandColours[b] + m_rates.bandColours[b] * s);
        if (overcast)
            m_overcast.bandColours[b] = Grey(m_current.bandColours[b], grey);
    }
    m_current.ambient = ClampColour(m_current.ambient + m_rates.ambient * s);
    m_current.sun = ClampColour(m_current.sun + m_rates.sun * s);
    m_current.colour4 = ClampColour(m_current.colour4 + m_rates.colour4 * s);
    m_current.colour3 = ClampColour(m_current.colour3 + m_rates.colour3 * s);
    m_current.fog = ClampColour(m_current.fog + m_rates.fog * s);
    if (overcast) {
        m_overcast.colour4 = Grey(m_current.colour4, grey);
        m_overcast.sun = Grey(m_current.sun, grey);
        m_overcast.colour3 = Grey(m_current.colour3, grey);
        m_overcast.ambient = Grey(m_current.ambient, grey);
        m_overcast.fog = Grey(m_current.fog, grey);
    }
}

void CPSkyscape::ApplyFog()
{
    // The fog colour is always worked out, but it is applied only when there is a renderer. The
    // render state is set as well when the renderer has a device.
    const std::uint32_t fog = Argb(255.0f, Blend(m_current.fog, m_overcast.fog));
    CPRender* render = GetSkyImports().render;
    if (!render)
        return;
    render->SetFogColor(fog);
    if (render->GetDevice())
        render->GetDevice()->SetRenderState(platform::RenderState::FogColor, fog);
}

void CPSkyscape::ApplyAmbient()
{
    const Vector3 ambient = Blend(m_current.ambient, m_overcast.ambient);
    if (CPRender* render = GetSkyImports().render)
        render->SetAmbient(Argb(255.0f, ambient), ambient.x / 255.0f, ambient.y / 255.0f, ambient.z / 255.0f);
}

bool CPSkyscape::ColourDome()
{
    // The bands are blended with the overcast before colouring, so fading recolours the dome.
    for (std::size_t b = 0; b < m_bandWork.size(); ++b)
        m_bandWork[b] = Blend(m_current.bandColours[b], m_overcast.bandColours[b]);
    const Vector3 sun = Normalize(m_sunPosition);
    const std::uint32_t alpha = Byte(m_current.level);
    // A sky standing still (the race's) colours its dome once.
    const std::size_t bandBytes = m_bandWork.size() * sizeof(Vector3);
    // The comparisons are bitwise. Unchanged bands, level and sun leave the source vertices as
    // they are, and the false result lets DrawStepped skip refilling the buffers. SetUpKeyframe
    // clears m_domeColoured, so the dome is always recoloured when a new keyframe begins.
    if (m_domeColoured && alpha == m_domeAlpha && std::memcmp(&sun, &m_domeSun, sizeof sun) == 0 &&
        std::memcmp(m_bandWork.data(), m_domeBands.data(), bandBytes) == 0)
        return false;
    std::copy(m_bandWork.begin(), m_bandWork.end(), m_domeBands.begin());
    m_domeSun = sun;
    m_domeAlpha = alpha;
    m_domeColoured = true;
    const std::int32_t rings = m_slices / 4 + 1;

    std::int32_t ring = 0;
    Vector3 colour = m_bandWork.front();
    // Ring b*rpb already takes one step past band b, and the last interval colours one ring more.
    // For example, 32 slices and 4 bands give rpb 2 and 9 rings: rings 0 to 6 are stepped, and
    // rings 7 and 8 take the trailing loop.
    for (std::int32_t b = 0; b + 1 < m_bandCount; ++b) {
        const Vector3 step =
            (m_bandWork[b + 1] - m_bandWork[b]) * (1.0f / static_cast<float>(m_ringsPerBand));
        const bool lastInterval = b + 2 == m_bandCount;
        const std::int32_t end = (b + 1) * m_ringsPerBand + (lastInterval ? 1 : 0);
        colour = m_bandWork[b];
        for (ring = b * m_ringsPerBand; ring < end && ring < rings; ++ring) {
            colour = ClampColour(colour + step);
            ColourRing(ring, colour, sun);
        }
    }
    // Rings that the bands do not reach evenly keep the last colour.
    for (; ring < rings; ++ring)
        ColourRing(ring, colour, sun);
    return true;
}

void CPSkyscape::ColourRing(std::int32_t ring, const Vector3& colour, const Vector3& sun)
{
    const std::int32_t width = m_slices + 1;
    std::vector<CPMeshVertex>& source = SourceList();
    const std::uint32_t alpha = Byte(m_current.level);
    for (std::int32_t s = 0; s < width; ++s) {
        // This writes into the dome's source vertices, which only reach the buffers when
        // DrawStepped refills them.
        CPMeshVertex& vertex = source[static_cast<std::size_t>(ring * width + s)];
        // Only vertices whose inward normal points against the sun glow: a dot of -1 adds 56, and
        // 0 or more adds nothing.
        const float glow =
            std::min(255.0f, -static_cast<float>(kMaxGlow) * std::min(0.0f, Dot(vertex.normal, sun)));
        const Vector3 lit{std::min(255.0f, colour.x + glow), std::min(255.0f, colour.y + glow),
                          std::min(255.0f, colour.z + glow)};
        vertex.diffuse = alpha << 24 | Byte(lit.x) << 16 | Byte(lit.y) << 8 | Byte(lit.z);
    }
}

// ---- The frame ----

HResult CPSkyscape::Render(float frameTime)
{
    // Render steps, draws and moves on in one call without checking m_stepped, so it must not
    // follow a Step whose draw was left to DrawBehind.
    if (Failed(Step(frameTime)))
        return E_FAIL;
    const HResult result = DrawStepped();
    if (platform::GraphicsDevice* device = GetSkyImports().device)
        device->Clear(platform::clear::kZBuffer, 0xFF000000, 1.0f, 0);
    MoveOn();
    return result;
}

HResult CPSkyscape::Step(float frameTime)
{
    if (m_keyframes.empty())
        return E_FAIL;
    // s drives colours, fades and keyframe time, while m_frameStep, scaled by the file's time
    // scale, drives layer time and part drawing.
    const float s = frameTime * m_stepScale;
    m_frameStep = frameTime * m_timeScale;

    if (m_towardsOvercast)
        m_fade = std::min(m_fade + s, m_currentLayer.fadeTime);
    else
        m_fade = std::max(m_fade - s, 0.0f);
    StepColours(s);

    m_publishedColour3 = Blend(m_current.colour3, m_overcast.colour3);
    m_publishedColour4 = Blend(m_current.colour4, m_overcast.colour4);
    m_publishedVector = m_factor * 5.0f;
    m_publishedTimeScale = m_timeScale;

    // The level becomes the dome's alpha byte, so it is clamped to 0..255.
    m_current.level = std::clamp(m_current.level + m_rates.level * s, 0.0f, 255.0f);
    m_current.domeAngle += m_rates.domeAngle * s;
    m_current.extra += m_rates.extra * s;
    ApplyFog();
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        m_current.partAngles[i] += m_rates.partAngles[i] * s;
        m_current.partSizes[i] += m_rates.partSizes[i] * s;
    }

    // ColourDome runs before StepParts, so the dome glows towards the sun position set on the
    // previous step.
    m_recoloured = ColourDome();
    m_keyframeTimer += s;
    m_layerTimer += m_frameStep;
    ApplyAmbient();
    StepParts();
    // This flag lets DrawBehind draw this step, once.
    m_stepped = true;
    return S_OK;
}

HResult CPSkyscape::DrawBehind()
{
    // DrawBehind draws only after a Step that no draw has consumed yet.
    if (!m_stepped)
        return E_FAIL;
    const HResult result = DrawStepped();
    MoveOn();
    return result;
}

HResult CPSkyscape::DrawStepped()
{
    SetUseEffectB(false);
    // The buffers keep the dome's colours until they change.
    HResult result = S_OK;
    // A failed fill leaves m_domeFilled false, so the next draw tries again even if the colours
    // have not changed.
    if (m_recoloured || !m_domeFilled) {
        result = FillBuffers(SourceList(), GetIndices(), false);
        m_domeFilled = Succeeded(result);
    }
    if (Succeeded(result))
        result = Draw();
    // Parts are drawn even when the dome's fill or draw failed; only the dome's result is
    // returned.
    for (const auto& part : m_parts)
        part->Draw(m_frameStep);
    return result;
}

void CPSkyscape::MoveOn()
{
    m_stepped = false;
    // Keyframe and layer changes happen after the draw, so they show from the next frame.
    AdvanceKeyframe();
    AdvanceLayer();
}

// The parts' sizes, angles and fading for the frame, and the sun's light;
// the sun's position is the one it was last drawn at.
void CPSkyscape::StepParts()
{
    const float ratio = FadeRatio();
    // For overcast layers, part 0 fades only to 55 while the others fade to 0. At a ratio of 0.5
    // that gives 155 for the first part and 127 for the others.
    const float others = 255.0f - 255.0f * ratio;
    const float first = 255.0f - 200.0f * ratio;
    const bool overcast = m_currentLayer.overcast != 0;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        CPSkyPart& part = *m_parts[i];
        part.SetSize(m_current.partSizes[i]);
        part.SetCurrentAngle(m_current.partAngles[i]);
        if (overcast)
            part.SetAlpha(static_cast<std::int32_t>(i == 0 ? first : others));
        if (i == 0) {
            // Part 0 stands for the sun: its position, scaled by 100, is what ColourDome glows
            // towards.
            m_sunPosition = part.GetPosition() * 100.0f;
            UpdateSunLight(part);
        }
    }
    // Without a sun the light table is still applied, so it empties every
    // frame.
    if (m_parts.empty())
        if (CPRender* render = GetSkyImports().render)
            render->ApplyLights();
}

void CPSkyscape::UpdateSunLight(const CPSkyPart& sun)
{
    if (CPSkyLevel* level = GetSkyLevel()) {
        platform::Light& light = level->GetSunLight();
        // The light shines from the sun's position towards the origin. Its colour is brought to
        // 0..1 and then to the byte steps of LightComponent.
        light.direction = Normalize(-sun.GetPosition());
        const Vector3 colour = Blend(m_current.sun, m_overcast.sun);
        const ColorValue value{LightComponent(colour.x / 255.0f), LightComponent(colour.y / 255.0f),
                               LightComponent(colour.z / 255.0f), 0.0f};
        light.diffuse = value;
        light.specular = value;
        level->RegisterLight();
    }
    // Lights are applied even when there is no sky level.
    if (CPRender* render = GetSkyImports().render)
        render->ApplyLights();
}

void CPSkyscape::AdvanceKeyframe()
{
    // The keyframe advances only once the timer strictly exceeds the duration. The timer restarts
    // at 0 without carrying over the excess, and the index wraps to the first keyframe.
    if (!(m_keyframeTimer > m_keyframes[static_cast<std::size_t>(m_keyframeIndex)].duration))
        return;
    m_keyframeTimer = 0.0f;
    m_keyframeIndex = (m_keyframeIndex + 1) % static_cast<std::int32_t>(m_keyframes.size());
    SetUpKeyframe();
}

void CPSkyscape::AdvanceLayer()
{
    if (m_layerList.GetLayers().empty())
        return;
    if (m_layerTimer > m_targetTime)
        DrawLayer();
    else if (m_targetTime - m_layerTimer <= m_currentLayer.fadeTime)
        m_towardsOvercast = false;
}

void CPSkyscape::DrawLayer()
{
    const std::vector<CloudLayer>& layers = m_layerList.GetLayers();
    const std::int32_t count = static_cast<std::int32_t>(layers.size());
    // Only a layer other than the current one that can be accepted ends
    // the draw; without one the current layer simply starts again.
    bool candidates = false;
    for (std::int32_t i = 0; i < count; ++i)
        candidates = candidates || (i != m_layerIndex && layers[i].weight >= 0.0f);
    // With one layer there are no candidates, so the do loop, which needs another index to exist,
    // is never entered.
    while (candidates) {
        std::int32_t candidate = 0;
        do {
            candidate = platform::Rand() % count;
        } while (candidate == m_layerIndex);
        // r runs from 0 to 0.99 in steps of 0.01. A weight of 1 or more is always accepted, a
        // weight of 0.3 is accepted 31 times in 100, and a weight of 0 only when r is 0.
        const float r = static_cast<float>(platform::Rand() % 100) * 0.01f;
        if (r <= layers[static_cast<std::size_t>(candidate)].weight) {
            m_layerIndex = candidate;
            break;
        }
    }
    m_currentLayer = layers[static_cast<std::size_t>(m_layerIndex)];
    SwitchCloudLayer();
    m_layerTimer = 0.0f;
    m_targetTime = DrawTargetTime();
}

void CPSkyscape::SwitchCloudLayer()
{
    m_fade = 0.0f;
    m_towardsOvercast = true;
    // At most two sets stay active. The front one is the set being hidden, and the back one is the
    // current set.
    if (m_activeSets.size() > 1)
        m_activeSets.erase(m_activeSets.begin());
    CPCloudSet* previous = m_activeSets.empty() ? nullptr : m_activeSets.front();
    auto found = m_cloudSets.find(m_currentLayer.cloudSetName);
    CPCloudSet* next = found == m_cloudSets.end() ? nullptr : found->second.get();
    // Switching to the set already shown changes nothing, not even its placement.
    if (next == previous)
        return;
    if (previous)
        previous->SetShown(false, false);
    // A layer naming a set the sky does not have shows no clouds.
    if (!next)
        return;
    next->activation = false;
    next->PlaceClouds();
    next->SetShown(true, true);
    m_activeSets.push_back(next);
}

float CPSkyscape::DrawTargetTime() const
{
    const float duration = m_currentLayer.duration;
    const float spread = m_currentLayer.spread;
    // The target is the duration, less duration times spread, plus 0.1 times a whole number below
    // span. For example, a duration of 60 and a spread of 0.25 give a span of 300 and targets from
    // 45 to 74.9. The cap keeps the conversion to int in range.
    const float span = std::min(20.0f * duration * spread, 1.0e9f);
    // Under one step of 0.1 there is nothing to draw from.
    const std::int32_t steps = span >= 1.0f ? static_cast<std::int32_t>(span) : 0;
    const float drawn = steps > 0 ? 0.1f * static_cast<float>(platform::Rand() % steps) : 0.0f;
    return duration + drawn - duration * spread;
}
