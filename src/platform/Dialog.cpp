/*
 * Models dialogs without real windows. Templates are registered by id in System, and a Dialog
 * built from one creates a child Window for each control, with dialog units converted to pixels.
 * RunModalDialog sends Init, then takes input from the attached front end, pressing buttons or
 * sending Close until the dialog procedure ends the dialog, and finally sends Destroy. Screen size
 * and the posted quit are kept in System too.
 */
#include "platform/Dialog.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/CallRecorder.h"
#include "platform/System.h"

namespace platform {

namespace {

// Rounds half away from zero: 5 × 6 / 4 = 7.5 gives 8, and -5 gives -8.
int MulDivRounded(int value, int numerator, int denominator)
{
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// Width and height are converted apart from the origin, so the right edge is left plus the
// converted width.
Rect ControlRect(const ControlTemplate& control)
{
    int left = DialogUnitsToPixelsX(control.x);
    int top = DialogUnitsToPixelsY(control.y);
    return Rect{left, top, left + DialogUnitsToPixelsX(control.width),
                top + DialogUnitsToPixelsY(control.height)};
}

std::string Lower(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

// 1.5 pixels per horizontal unit and 13/8 per vertical one: 8 vertical units are 13 pixels.
int DialogUnitsToPixelsX(int units) { return MulDivRounded(units, 6, 4); }
int DialogUnitsToPixelsY(int units) { return MulDivRounded(units, 13, 8); }

void RegisterDialogTemplate(const DialogTemplate& dialogTemplate)
{
    // A template with the same id replaces the one before it.
    GetSystem().dialogTemplates[dialogTemplate.id] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(int id)
{
    auto found = GetSystem().dialogTemplates.find(id);
    return found == GetSystem().dialogTemplates.end() ? nullptr : &found->second;
}

void SetScreenSize(int width, int height)
{
    GetSystem().screenWidth = width;
    GetSystem().screenHeight = height;
}

int GetScreenWidth() { return GetSystem().screenWidth; }
int GetScreenHeight() { return GetSystem().screenHeight; }

Window::Window(int id, WindowKind kind, std::string text, const Rect& rect)
    : m_id(id), m_kind(kind), m_text(std::move(text)), m_rect(rect)
{
}

bool Window::IsButton() const
{
    return m_kind == WindowKind::PushButton || m_kind == WindowKind::DefaultPushButton ||
           m_kind == WindowKind::CheckBox;
}

void Window::Move(int x, int y, int width, int height, bool repaint)
{
    m_rect = Rect{x, y, x + width, y + height};
    if (repaint)
        ++m_repaints;
}

std::uint16_t LowWord(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFFu); }

// The id goes in the low 16 bits and the high bits stay zero, so LowWord gives the id back.
std::uintptr_t CommandParam(int controlId) { return static_cast<std::uint16_t>(controlId); }

Dialog::Dialog(const DialogTemplate& dialogTemplate, Dialog* owner, DialogProc proc)
    : Window(0, WindowKind::Dialog, dialogTemplate.caption,
             Rect{0, 0, DialogUnitsToPixelsX(dialogTemplate.width),
                  DialogUnitsToPixelsY(dialogTemplate.height)}),
      m_templateId(dialogTemplate.id), m_owner(owner), m_proc(proc)
{
    // Items keep template order, and GetItem returns the first one with a matching id.
    for (const ControlTemplate& control : dialogTemplate.controls) {
        auto item = std::make_unique<Window>(control.id, control.kind, control.text, ControlRect(control));
        item->Show(control.visible);
        item->Enable(control.enabled);
        m_items.push_back(std::move(item));
    }
}

Window* Dialog::GetItem(int id) const
{
    for (const auto& item : m_items) {
        if (item->GetId() == id)
            return item.get();
    }
    return nullptr;
}

bool Dialog::Send(DialogMessage message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // False when there is no procedure.
    return m_proc && m_proc(*this, message, wParam, lParam);
}

void Dialog::End(int result)
{
    m_ended = true;
    m_result = result;
}

int Dialog::IsButtonChecked(int id) const
{
    const Window* item = GetItem(id);
    return item ? item->GetCheck() : kUnchecked;
}

void Dialog::CheckButton(int id, int state)
{
    if (Window* item = GetItem(id))
        item->SetCheck(state);
}

bool Dialog::Press(int id)
{
    Window* item = GetItem(id);
    if (!item || !item->IsButton() || !item->IsVisible() || !item->IsEnabled())
        return false;
    // The check box toggles before Command is sent, so the procedure sees its new state; any state
    // but kChecked becomes kChecked.
    if (item->GetKind() == WindowKind::CheckBox)
        item->SetCheck(item->GetCheck() == kChecked ? kUnchecked : kChecked);
    Send(DialogMessage::Command, CommandParam(id));
    return true;
}

std::vector<Window*> Dialog::GetPressableButtons() const
{
    std::vector<Window*> buttons;
    for (const auto& item : m_items) {
        if (item->IsButton() && item->IsVisible() && item->IsEnabled())
            buttons.push_back(item.get());
    }
    return buttons;
}

// A case-insensitive match on the full text wins. Otherwise a one-character choice picks the only
// button whose text starts with it. "y" against "Yes" and "Yellow" sets *ambiguous and gives null.
Window* FindButtonByChoice(const Dialog& dialog, const std::string& choice, bool* ambiguous)
{
    if (ambiguous)
        *ambiguous = false;
    std::vector<Window*> buttons = dialog.GetPressableButtons();
    std::string wanted = Lower(choice);
    for (Window* button : buttons) {
        if (Lower(button->GetText()) == wanted)
            return button;
    }
    if (wanted.size() != 1)
        return nullptr;
    Window* match = nullptr;
    for (Window* button : buttons) {
        std::string text = Lower(button->GetText());
        if (text.empty() || text[0] != wanted[0])
            continue;
        if (match) {
            if (ambiguous)
                *ambiguous = true;
            return nullptr;
        }
        match = button;
    }
    return match;
}

int RunModalDialog(int templateId, Dialog* owner, DialogProc proc, std::intptr_t param)
{
    const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId);
    // An unknown template fails before anything is recorded.
    if (!dialogTemplate)
        return kDialogFailed;
    RecordCall("RunModalDialog " + std::to_string(templateId));

    Dialog dialog(*dialogTemplate, owner, proc);
    dialog.Send(DialogMessage::Init, 0, param);
    while (!dialog.HasEnded()) {
        // The front end is fetched on every pass; without one, the input is default-constructed.
        DialogFrontEnd* frontEnd = GetSystem().dialogFrontEnd;
        DialogInput input = frontEnd ? frontEnd->NextInput(dialog) : DialogInput{};
        if (input.kind == DialogInput::Kind::Press) {
            dialog.Press(input.controlId);
            continue;
        }
        // Any input other than a press sends Close. If input has run out and the procedure still
        // has not ended the dialog, it ends with kDialogFailed, so the loop cannot run forever.
        dialog.Send(DialogMessage::Close);
        if (input.kind == DialogInput::Kind::EndOfInput && !dialog.HasEnded())
            dialog.End(kDialogFailed);
    }
    dialog.Send(DialogMessage::Destroy);
    return dialog.GetResult();
}

void LoadCommonControls() { RecordCall("LoadCommonControls"); }

void PostQuit(int exitCode)
{
    // Only the flag and the code are kept; ClearPostedQuit resets both.
    GetSystem().quitPosted = true;
    GetSystem().quitCode = exitCode;
}

bool IsQuitPosted() { return GetSystem().quitPosted; }
int GetPostedQuitCode() { return GetSystem().quitCode; }

void ClearPostedQuit()
{
    GetSystem().quitPosted = false;
    GetSystem().quitCode = 0;
}

} // namespace platform
