/*
 * Keeps fonts by name and lays text out as glyph quads in a text object's render object. Each byte
 * becomes one textured quad, one line height tall, and '^' starts a new line. The laid-out
 * vertices are then copied as the world vertices.
 */
#include "interface/InterfaceManager.h"

#include <algorithm>

#include "Render/RenderObject.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "interface/Font.h"

CPInterfaceManager::CPInterfaceManager() { m_fonts.reserve(100); }

CPInterfaceManager::~CPInterfaceManager()
{
    // The manager deletes the fonts itself; each slot is emptied before its font is deleted.
    for (auto& entry : m_fonts) {
        CPObject* font = entry.second.Get();
        entry.second = CPObjectPtr();
        delete font;
    }
}

void CPInterfaceManager::AddFont(const std::string& name, CPFont* font)
{
    if (!font)
        return;
    CPObjectPtr& slot = m_fonts[name];
    CPObject* previous = slot.Get();
    slot = CPObjectPtr(font);
    // Adding the same font again keeps it; a replaced font is deleted, and deleting the null of a
    // new slot does nothing.
    if (previous != font)
        delete previous;
}

CPFont& CPInterfaceManager::GetFont(const std::string& name)
{
    CPObjectPtr& slot = m_fonts[name];
    // An unknown name gets a default font that stays in the map, so a lookup always yields a font;
    // a later AddFont under that name replaces and deletes it.
    if (!slot)
        slot = CPObjectPtr(new CPFont());
    return *static_cast<CPFont*>(slot.Get());
}

namespace {

// Texts change every frame (times, speeds, messages) and mostly grow a
// glyph at a time, or by a word (a result line with a bigger prize); room in
// steps of this many glyphs, taken the first time
// a text is laid out (when its screen loads), keeps later layouts from
// reallocating.
constexpr std::size_t kGlyphRoomStep = 64;

void ReserveGlyphRoom(CPRenderObject& render, std::size_t bytes)
{
    // Room is rounded up to whole steps: 70 bytes give room for 128 glyphs, that is 512 vertices
    // and 768 indices. Empty text still reserves 64 glyphs, and the count never passes kMaxGlyphs.
    const std::size_t glyphs = std::min(std::max<std::size_t>(bytes, 1), CPInterfaceManager::kMaxGlyphs);
    const std::size_t room = (glyphs + kGlyphRoomStep - 1) / kGlyphRoomStep * kGlyphRoomStep;
    render.GetVertices().reserve(room * 4);
    render.GetIndices().reserve(room * 6);
    render.GetWorldVertices().reserve(room * 4);
}

} // namespace

CPObjectPtr CPInterfaceManager::LayoutText(CPObjectPtr textObject, float x, float y,
                                           const std::string& fontName, const std::string& text)
{
    auto* object = textObject.As<CPGameObject>();
    // Only a mesh object with a render object can hold the quads; anything else gets an empty
    // pointer back.
    if (!object || object->Parts().GetRenderKind() != CPGameObject::kMeshObject)
        return CPObjectPtr();
    auto* render = object->Parts().GetRenderObject().As<CPRenderObject>();
    if (!render)
        return CPObjectPtr();

    std::vector<CPMeshVertex>& vertices = render->GetVertices();
    std::vector<std::uint16_t>& indices = render->GetIndices();
    vertices.clear();
    indices.clear();
    ReserveGlyphRoom(*render, text.size());
    const CPFont& font = GetFont(fontName);
    render->SetMaterial(font.material);

    float px = x;
    float py = y;
    std::size_t glyphCount = 0;
    for (char byte : text) {
        const unsigned char c = static_cast<unsigned char>(byte);
        // A line break moves down one line height to the start x and makes no quad, so it does not
        // count against kMaxGlyphs.
        if (c == '^') {
            py += font.lineHeight;
            px = x;
            continue;
        }
        if (glyphCount == kMaxGlyphs) {
            LogLine("Text in font \"" + fontName + "\" is cut after " + std::to_string(kMaxGlyphs) +
                    " glyphs");
            break;
        }
        const CPFont::GlyphRect& glyph = font.glyphs[c];
        const float width = font.widths[c];
        // Corners go top-left, top-right, bottom-right, bottom-left; the second glyph has n = 4
        // and the triangles 4, 5, 6 and 4, 6, 7.
        const std::uint16_t n = static_cast<std::uint16_t>(glyphCount * 4);
        CPMeshVertex corner;
        corner.position = {px, py, 0.0f};
        corner.uv1 = {glyph.left, glyph.top};
        vertices.push_back(corner);
        corner.position = {px + width, py, 0.0f};
        corner.uv1 = {glyph.right, glyph.top};
        vertices.push_back(corner);
        corner.position = {px + width, py + font.lineHeight, 0.0f};
        corner.uv1 = {glyph.right, glyph.bottom};
        vertices.push_back(corner);
        corner.position = {px, py + font.lineHeight, 0.0f};
        corner.uv1 = {glyph.left, glyph.bottom};
        vertices.push_back(corner);
        for (std::uint16_t k : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<std::uint16_t>(n + k));
        ++glyphCount;
        // Neighbouring glyph quads overlap by two pixels.
        px += width - 2.0f;
    }
    // The text is already laid out at its screen position, so the world vertices equal the local
    // ones.
    render->GetWorldVertices() = vertices;
    return CPObjectPtr(render);
}
