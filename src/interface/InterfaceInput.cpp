/*
 * Carries the mouse and keyboard selection to the screens in the global list, newest first, after
 * turning screen pixels into interface pixels. Each screen keeps its last mouse position, the
 * element hovered and the element pressed. A move places the cursor and then updates the hover. A
 * press records its element so that the release can reach it again. Keyboard selection walks the
 * button list and hovers a button by pointing near its corner through HoverAt. When an element
 * reports a change from a mouse call, that screen calls RebuildBuffers once.
 */
#include <cstdio>

#include "core/GameSettings.h"
#include "core/ObjectRegistry.h"
#include "interface/Button.h"
#include "interface/InputManager.h"
#include "interface/Interface.h"
#include "interface/InterfaceImports.h"

namespace {

// The mouse comes in screen pixels; the screens are laid out in interface
// pixels.
void ToInterface(float& x, float& y)
{
    const float scale = InterfaceScale(GetGameSettings());
    x /= scale;
    y /= scale;
}

} // namespace

void CPInterface::DispatchMouseMove(float x, float y)
{
    ToInterface(x, y);
    if (CPObjectRegistry* registry = InterfaceServices().registry) {
        const GameSettings& settings = GetGameSettings();
        char position[64];
        // The position goes out as fractions of the interface size with two decimals; x = 512 on
        // an interface 1024 wide is sent as 0.50, before any screen reacts.
        std::snprintf(position, sizeof position, "%.2f,%.2f", x / InterfaceWidth(settings),
                      y / InterfaceHeight(settings));
        registry->SendCommandByCategory("interface", "mouse_move", position);
    }
    const std::list<CPInterface*>& screens = GetInterfaceList();
    for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
        (*screen)->OnMouseMove(x, y);
}

void CPInterface::DispatchMouseDown(int button, float x, float y)
{
    ToInterface(x, y);
    const std::list<CPInterface*>& screens = GetInterfaceList();
    for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
        (*screen)->OnMouseDown(button, x, y);
}

void CPInterface::DispatchMouseUp(int button, float x, float y)
{
    ToInterface(x, y);
    const std::list<CPInterface*>& screens = GetInterfaceList();
    for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
        (*screen)->OnMouseUp(button, x, y);
}

void CPInterface::OnMouseMove(float x, float y)
{
    // The position is stored even while the screen is inactive or has no cursor, so a later
    // SetCursor or activation starts from the latest point.
    m_mouseX = x;
    m_mouseY = y;
    // Without a cursor object the hover is not updated either.
    if (!m_screenActive || !m_cursorObject)
        return;
    m_cursorObject->SetPosition({x, y, 0.0f});
    m_cursorObject->UpdateBounds();
    UpdateHover(x, y, false);
}

void CPInterface::PlaceCursorAtPointer()
{
    CPInputManager* input = InterfaceServices().input;
    if (!input)
        return;
    int pointerX = 0;
    int pointerY = 0;
    input->GetMousePos(pointerX, pointerY);
    // A screen made after the pointer last moved has heard of no position.
    float x = static_cast<float>(pointerX);
    float y = static_cast<float>(pointerY);
    // The pointer comes in screen pixels, like the Dispatch arguments.
    ToInterface(x, y);
    m_mouseX = x;
    m_mouseY = y;
    if (!m_cursorObject)
        return;
    m_cursorObject->SetPosition({x, y, 0.0f});
    m_cursorObject->UpdateBounds();
}

void CPInterface::HoverAt(float x, float y) { UpdateHover(x, y, true); }

void CPInterface::UpdateHover(float x, float y, bool keepButtonsOnly)
{
    bool changed = false;
    // An element the point has left gets its mouse-out first; its report only decides a rebuild
    // when nothing below answers with a change.
    if (m_hovered && !m_hovered->HitTest(x, y)) {
        changed = m_hovered->OnMouseOut(x, y);
        m_hovered = nullptr;
    }
    if (CPWindow* found = ElementAt(x, y)) {
        m_hovered = found;
        // A mouse-over that reports a change rebuilds at once, which also covers the mouse-out
        // above; an element still under the point gets its mouse-over again on every move.
        if (found->OnMouseOver(x, y)) {
            RebuildBuffers();
            return;
        }
        // Coming from HoverAt, an element whose mouse-over reports no change is dropped from the
        // hover again.
        if (keepButtonsOnly)
            m_hovered = nullptr;
    }
    if (changed)
        RebuildBuffers();
}

CPWindow* CPInterface::ElementAt(float x, float y) const
{
    // Backwards through the draw list, so of overlapping elements the one drawn last wins;
    // elements that are not selectable are passed over.
    for (auto element = m_drawList.rbegin(); element != m_drawList.rend(); ++element) {
        if ((*element)->IsSelectable() && (*element)->HitTest(x, y))
            return *element;
    }
    return nullptr;
}

void CPInterface::OnMouseDown(int button, float x, float y)
{
    if (!m_screenActive)
        return;
    CPWindow* target = ElementAt(x, y);
    if (!target)
        return;
    // OnMouseUp uses this element and calls it again when the release lands on another element or
    // on none.
    m_pressed = target;
    if (target->OnMouseDown(button, x, y))
        RebuildBuffers();
}

void CPInterface::OnMouseUp(int button, float x, float y)
{
    if (!m_screenActive)
        return;
    bool changed = false;
    CPWindow* target = ElementAt(x, y);
    // A button pressed here and released elsewhere goes back to normal.
    if (m_pressed && m_pressed != target)
        changed = m_pressed->OnMouseUp(button, x, y);
    m_pressed = nullptr;
    // The target's call stands before the ||, so it runs even when the earlier call already
    // reported a change.
    if (target)
        changed = target->OnMouseUp(button, x, y) || changed;
    if (changed)
        RebuildBuffers();
}

bool CPInterface::IsButton(const CPWindow* element) const
{
    for (const CPButton* button : m_buttons) {
        if (button == element)
            return true;
    }
    return false;
}

namespace {

// The index of the element in the buttons; the count when it is none.
std::size_t IndexOf(const std::vector<CPButton*>& buttons, const CPWindow* element)
{
    std::size_t index = 0;
    while (index < buttons.size() && buttons[index] != element)
        ++index;
    return index;
}

} // namespace

void CPInterface::SelectNextButton()
{
    if (!m_screenActive || m_buttons.empty())
        return;
    const std::size_t count = m_buttons.size();
    // No hover, or a hovered element that is not a button, gives count here and so a search from
    // the first button.
    const std::size_t hovered = IndexOf(m_buttons, m_hovered);
    if (hovered < count) {
        // One full pass at most: with nothing selectable the hover stays.
        for (std::size_t step = 1; step <= count; ++step) {
            // The modulo wraps past the end: with four buttons and the last one hovered, step 1
            // picks index 0; a full pass can land back on the hovered button itself.
            const CPButton* button = m_buttons[(hovered + step) % count];
            if (button->IsSelectable()) {
                HoverAt(button->GetX() + 1.0f, button->GetY() + 1.0f);
                return;
            }
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const CPButton* button = m_buttons[i];
        if (!button->IsSelectable())
            continue;
        if (i == 0)
            HoverAt(button->GetX() + 1.0f, button->GetY() + 1.0f);
        else
            HoverAt(button->GetX() + 2.0f, button->GetY());
        return;
    }
}

void CPInterface::SelectPreviousButton()
{
    if (!m_screenActive || m_buttons.empty())
        return;
    const std::size_t count = m_buttons.size();
    const std::size_t hovered = IndexOf(m_buttons, m_hovered);
    if (hovered < count) {
        for (std::size_t step = 1; step <= count; ++step) {
            // Adding twice the count keeps the unsigned sum above zero before the modulo: with
            // three buttons and index 0 hovered, step 1 gives 5 % 3 = 2, the last button.
            const CPButton* button = m_buttons[(hovered + count * 2 - step) % count];
            if (button->IsSelectable()) {
                HoverAt(button->GetX() + 1.0f, button->GetY() + 1.0f);
                return;
            }
        }
        return;
    }
    // With no button hovered the search starts at the last button; i-- > 0 stops after index 0
    // without wrapping the unsigned index.
    for (std::size_t i = count; i-- > 0;) {
        const CPButton* button = m_buttons[i];
        if (button->IsSelectable()) {
            HoverAt(button->GetX() + 2.0f, button->GetY());
            return;
        }
    }
}

void CPInterface::DeselectCurrentButton()
{
    if (!m_hovered || !IsButton(m_hovered))
        return;
    CPWindow* button = m_hovered;
    // The hover is cleared first; the button's mouse-out only decides whether to rebuild.
    m_hovered = nullptr;
    if (button->OnMouseOut(0.0f, 0.0f))
        RebuildBuffers();
}

void CPInterface::DropHover(CPWindow* element)
{
    if (!element || element != m_hovered)
        return;
    m_hovered = nullptr;
    // The mouse-out result is ignored, so any rebuild is left to the caller.
    element->OnMouseOut(0.0f, 0.0f);
}

void SelectNextButtonInAll()
{
    const std::list<CPInterface*>& screens = CPInterface::GetInterfaceList();
    for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
        (*screen)->SelectNextButton();
}

void SelectPreviousButtonInAll()
{
    const std::list<CPInterface*>& screens = CPInterface::GetInterfaceList();
    for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
        (*screen)->SelectPreviousButton();
}
