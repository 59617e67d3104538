/*
 * Holds a batch's material and vertex buffer along with the renderables listed for the frame. It
 * keeps running totals of the vertices and indices of the enabled renderables.
 */
#include "Render/IVBlock.h"

#include "Render/Material.h"
#include "Render/PIVertexBuffer.h"
#include "Render/Renderable.h"

CPIVBlock::CPIVBlock(CPObjectPtr material, CPObjectPtr buffer) : m_buffer(buffer), m_material(material)
{
    // The list is refilled every frame; room for a crowded frame up front
    // keeps it from growing while the race runs.
    m_renderables.reserve(kRenderableRoom);
    // A material that is not a CPMaterial leaves m_option at its default.
    if (const auto* option = m_material.As<CPMaterial>())
        m_option = option->GetOption();
}

CPIVBlock::~CPIVBlock()
{
    m_renderables.clear();
    m_buffer = CPObjectPtr();
    m_extraReferences.clear();
}

CPIVertexBuffer* CPIVBlock::GetBuffer() const { return m_buffer.As<CPIVertexBuffer>(); }

bool CPIVBlock::AddRenderable(const CPObjectPtr& renderable)
{
    auto* r = renderable.As<CPRenderable>();
    // Anything that is not a renderable is refused and stays out of the list.
    if (!r)
        return false;
    AddRenderable(renderable, *r);
    return true;
}

void CPIVBlock::AddRenderable(const CPObjectPtr& renderable, CPRenderable& drawn)
{
    m_renderables.push_back(renderable);
    // A disabled renderable is still listed but adds nothing to the totals. A batch holding only
    // disabled renderables therefore counts zero vertices.
    if (drawn.IsDisabled())
        return;
    m_indexCount += drawn.GetIndexCount();
    m_vertexCount += drawn.GetVertexCount();
}

// Empties the list and zeroes the totals for the next frame. vector::clear keeps the reserved
// capacity.
void CPIVBlock::ClearFrame()
{
    m_renderables.clear();
    m_indexCount = 0;
    m_vertexCount = 0;
    m_inFrame = false;
    m_onTop = false;
}
