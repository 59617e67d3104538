/*
 * Derives screen-space geometry for tests: a window's box from corners 0 and 2 of its quad, offset
 * by the window's position, and the world vertices of each drawn child named text.
 */
#include "support/ScreenBoxes.h"

#include "Render/RenderObject.h"
#include "core/GameObject.h"
#include "interface/Interface.h"
#include "interface/Window.h"

ScreenBox BoxOf(const CPWindow& window)
{
    const auto& quad = window.GetVertices();
    return {window.GetX() + quad[0].position.x, window.GetY() + quad[0].position.y,
            window.GetX() + quad[2].position.x, window.GetY() + quad[2].position.y};
}

void ForEachShownText(CPInterface& screen, const std::function<void(const std::vector<CPMeshVertex>&)>& visit)
{
    for (const CPObjectPtr& child : screen.Tree().GetChildren()) {
        const auto* text = child.As<CPGameObject>();
        const auto* render = text ? text->Parts().GetRenderObject().As<CPRenderObject>() : nullptr;
        // Children without a render object, or whose world vertices are still empty, are skipped,
        // so texts not yet drawn are never visited.
        if (render && !render->GetWorldVertices().empty() && text->GetName() == "text")
            visit(render->GetWorldVertices());
    }
}
