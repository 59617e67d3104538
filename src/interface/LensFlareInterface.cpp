/*
 * Builds a lens-flare screen from a tab-separated file, one line per flare picture, and makes one
 * window per line. Each Submit fades the alpha of every picture towards 255 while m_sunVisible
 * holds and towards 0 otherwise. It then places each picture on the line from the sun position
 * (m_sunX, m_sunY) through the screen's centre and rebuilds the buffers before the base class
 * draws. Elements pair with the draw list by index.
 */
#include "interface/LensFlareInterface.h"

#include <algorithm>

#include "Render/RenderObject.h"
#include "core/FileReader.h"
#include "core/GameSettings.h"
#include "core/Log.h"
#include "core/TextReader.h"
#include "core/Tokenizer.h"
#include "interface/NumberText.h"
#include "interface/Window.h"
#include "platform/Clock.h"

namespace {

// Texture pixels of the flare file are scaled to the screen: 3 / 1280 of
// the width and 1 / 320 of the height per pixel.
constexpr float kWidthFactor = 0.00234375f;
constexpr float kHeightFactor = 0.003125f;
// Fade per millisecond, in alpha steps.
constexpr float kFadePerMillisecond = 0.05f;

// A NaN fails both comparisons of the bound check and also gives 0.
std::int32_t Truncate(float value)
{
    // Values beyond the 32-bit range are no screen size; keep them bounded.
    if (!(value > -2147483520.0f && value < 2147483520.0f))
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace

CPLensFlareInterface::CPLensFlareInterface() = default;

bool CPLensFlareInterface::Load(const std::string& name, int number)
{
    SetName(name);
    // The render object is attached before reading, so a failed load still leaves a mesh object,
    // with buffers rebuilt from whatever was made.
    Parts().SetRenderObject(CPObjectPtr(m_renderObject), kMeshObject);
    Placement().SetBoundsValid(true);
    const std::string path = std::string(kFolder) + "\\" + name + ".int";
    const bool loaded = ReadElements(path);
    // The screen material takes the first picture's texture, which exists only after a successful
    // read; ReadElements fails on an empty list.
    if (loaded) {
        SetScreenMaterial("lensflare.fx", m_flareElements.front().texture, number);
        MakeWindows();
    }
    RebuildBuffers();
    // This starts the fade clock, so the first Submit measures from the load.
    m_lastTime = platform::Milliseconds();
    return loaded;
}

bool CPLensFlareInterface::ReadElements(const std::string& path)
{
    CPFileReader file(path, false);
    if (file.Load() != S_OK || file.GetDataSize() == 0) {
        LogLine("Lens flare \"" + GetName() + "\": cannot read " + path);
        return false;
    }
    const float screenWidth = InterfaceWidth(GetGameSettings());
    const float screenHeight = InterfaceHeight(GetGameSettings());
    CPTextReader reader(reinterpret_cast<const char*>(file.GetData()),
                        static_cast<std::int32_t>(file.GetDataSize()));
    for (std::string line; reader.GetLine(line);) {
        std::vector<std::string> values;
        CPTokenizer tokenizer(line, "\t", false);
        for (std::string value; tokenizer.NextToken(value);)
            values.push_back(value);
        // Missing columns are padded as empty text, so every line read, even a short or empty one,
        // becomes an element.
        values.resize(std::max<std::size_t>(values.size(), 9));
        CPFlareElement element;
        element.texture = values[0];
        element.axisFactor = ParseIntText(values[1]);
        element.xScale = ParseFloatText(values[2]);
        element.yScale = ParseFloatText(values[3]);
        element.colour = ParseColourText(values[4]);
        // Sizes and offsets are scaled through the factors; with an interface 1280 wide, a width
        // of 100 becomes 100 × 1280 × 0.00234375 = 300.
        element.width = Truncate(static_cast<float>(ParseIntText(values[5])) * screenWidth * kWidthFactor);
        element.height = Truncate(static_cast<float>(ParseIntText(values[6])) * screenHeight * kHeightFactor);
        element.textureX = Truncate(static_cast<float>(ParseIntText(values[7])) * screenWidth * kWidthFactor);
        element.textureY =
            Truncate(static_cast<float>(ParseIntText(values[8])) * screenHeight * kHeightFactor);
        m_flareElements.push_back(element);
    }
    if (m_flareElements.empty()) {
        LogLine("Lens flare \"" + GetName() + "\": " + path + " holds no picture");
        return false;
    }
    return true;
}

void CPLensFlareInterface::MakeWindows()
{
    const float screenWidth = InterfaceWidth(GetGameSettings());
    const float screenHeight = InterfaceHeight(GetGameSettings());
    for (std::size_t i = 0; i < m_flareElements.size(); ++i) {
        CPFlareElement& element = m_flareElements[i];
        const std::int32_t w = Truncate(static_cast<float>(element.width) * element.xScale);
        const std::int32_t h = Truncate(static_cast<float>(element.height) * element.yScale);
        // Half of the scaled size, which Submit uses to centre the picture on its point.
        element.halfWidth = w / 2;
        element.halfHeight = h / 2;
        auto* window = new CPWindow(this);
        window->Create(std::to_string(i), screenWidth * element.xScale * 1.2f,
                       screenHeight * element.yScale * 1.6f, 0.0f, 0.0f, static_cast<float>(w),
                       static_cast<float>(h),
                       static_cast<float>(Truncate(static_cast<float>(element.textureX) * element.xScale)),
                       static_cast<float>(Truncate(static_cast<float>(element.textureY) * element.yScale)),
                       static_cast<float>(w), static_cast<float>(h));
        window->SetColour(element.colour);
        // The real place is set on every Submit.
        window->SetPosition(0.0f, 0.0f);
        AddElement(window);
    }
}

void CPLensFlareInterface::Submit()
{
    // The fade follows the time since the last frame, so it takes its
    // course over a few frames instead of jumping.
    const std::uint32_t now = platform::Milliseconds();
    // At 0.05 per millisecond a 20 ms frame moves alpha by 1, and a full fade from 0 to 255 takes
    // 5.1 seconds.
    const float step = kFadePerMillisecond * static_cast<float>(now - m_lastTime);
    m_lastTime = now;
    m_alpha = m_sunVisible ? std::min(m_alpha + step, 255.0f) : std::max(m_alpha - step, 0.0f);

    // The offset from the sun to the screen's centre, held in 64 bits like the products below.
    const std::int64_t cx = static_cast<std::int64_t>(InterfaceWidth(GetGameSettings())) / 2 - m_sunX;
    const std::int64_t cy = static_cast<std::int64_t>(InterfaceHeight(GetGameSettings())) / 2 - m_sunY;
    const std::uint32_t alphaBits = (static_cast<std::uint32_t>(m_alpha) & 0xFFu) << 24;
    const std::vector<CPWindow*>& windows = GetDrawList();
    const std::size_t count = std::min(windows.size(), m_flareElements.size());
    for (std::size_t i = 0; i < count; ++i) {
        const CPFlareElement& element = m_flareElements[i];
        CPWindow* window = windows[i];
        // The axis factor places the picture along that line; with a centre at 512 and the sun at
        // 112, cx is 400. Factor 0 then puts the picture on the sun, 50 on the centre and 100 at
        // 912, each shifted back by half the picture's width.
        const std::int64_t x = (element.axisFactor * cx) / 50 - element.halfWidth + m_sunX;
        const std::int64_t y = (element.axisFactor * cy) / 50 - element.halfHeight + m_sunY;
        window->SetPosition(static_cast<float>(x), static_cast<float>(y));
        // Only the top byte, the alpha, changes; the colour from the file stays.
        window->SetColour(alphaBits | (window->GetColour() & 0x00FFFFFFu));
    }
    // The buffers are rebuilt before the base Submit, so this frame draws the new positions and
    // alpha.
    RebuildBuffers();
    CPInterface::Submit();
}
