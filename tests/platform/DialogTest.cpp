/*
 * Tests modal dialogs built from registered templates and run through whichever front end the
 * system hook holds. The fixture registers a six-control template, points the global journal at
 * its own Journal and installs a ScriptedFrontEnd until TearDown; JournalProc records every
 * message it gets and ends the dialog on Go or Close. The scripted tests queue presses, choices,
 * inspections and closes, then compare the journal and the result of RunModalDialog. Other tests
 * cover dialog-unit conversion, the windows a template builds, choosing a button by text, and a
 * terminal front end fed from string streams.
 */
#include <optional>

#include "platform/Dialog.h"
#include "platform/ScriptedFrontEnd.h"
#include "platform/TerminalFrontEnd.h"
#include "platform/System.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int kTestDialog = 9001;
constexpr int kGo = 10, kHidden = 11, kDisabled = 12, kBox = 13, kStay = 14, kLabel = 15;

void RegisterTestDialog()
{
    DialogTemplate dialog;
    dialog.id = kTestDialog;
    dialog.caption = "Test";
    dialog.width = 100;
    dialog.height = 40;
    // The fields run id, kind, text, position, size, then whether the control is visible and
    // whether it is enabled, as the Hidden and Disabled checks below confirm.
    dialog.controls = {
        ControlTemplate{kGo, WindowKind::PushButton, "Go", 4, 8, 40, 14, true, true},
        ControlTemplate{kHidden, WindowKind::PushButton, "Gone", 0, 0, 10, 10, false, true},
        ControlTemplate{kDisabled, WindowKind::PushButton, "Greyed", 0, 0, 10, 10, true, false},
        ControlTemplate{kBox, WindowKind::CheckBox, "Box", 0, 0, 10, 10, true, true},
        ControlTemplate{kStay, WindowKind::PushButton, "Stay", 0, 0, 10, 10, true, true},
        ControlTemplate{kLabel, WindowKind::Static, "Label", 0, 0, 10, 10, true, true},
    };
    RegisterDialogTemplate(dialog);
}

// Notes every message it gets; Go ends the dialog with its number, Close
// ends it with 77 unless told to ignore closing.
struct Journal {
    std::vector<std::string> messages;
    std::vector<int> boxStateAtCommand;
    bool ignoreClose = false;
};
// JournalProc is a plain function and reaches its journal only through this pointer, so it may run
// only while SetUp has set it.
Journal* g_journal = nullptr;

bool JournalProc(Dialog& dialog, DialogMessage message, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (message) {
    case DialogMessage::Init:
        g_journal->messages.push_back("init " + std::to_string(lParam));
        return true;
    case DialogMessage::Command: {
        // The low word of wParam carries the control's id.
        int id = LowWord(wParam);
        g_journal->messages.push_back("command " + std::to_string(id));
        if (id == kBox)
            g_journal->boxStateAtCommand.push_back(dialog.IsButtonChecked(kBox));
        if (id == kGo)
            dialog.End(kGo);
        return true;
    }
    case DialogMessage::Close:
        g_journal->messages.push_back("close");
        if (!g_journal->ignoreClose)
            dialog.End(77);
        return true;
    case DialogMessage::Destroy:
        g_journal->messages.push_back("destroy");
        return false;
    default:
        return false;
    }
}

class DialogRun : public ::testing::Test {
  protected:
    void SetUp() override
    {
        RegisterTestDialog();
        g_journal = &journal;
        // Holding the override in an optional lets TearDown end it before the journal pointer is
        // cleared.
        m_frontEnd.emplace(&script);
    }
    void TearDown() override
    {
        m_frontEnd.reset();
        g_journal = nullptr;
    }

    Journal journal;
    ScriptedFrontEnd script;

  private:
    std::optional<platform::HookOverride<&platform::System::dialogFrontEnd>> m_frontEnd;
};

} // namespace

TEST(DialogUnits, ConvertWithTheFontsBaseUnitsRoundedToNearest)
{
    struct Case {
        int units, x, y;
    } cases[] = {{0, 0, 0}, {4, 6, 7}, {7, 11, 11}, {443, 665, 720}, {331, 497, 538}, {-3, -5, -5}};
    for (const Case& c : cases) {
        EXPECT_EQ(DialogUnitsToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(DialogUnitsToPixelsY(c.units), c.y) << c.units;
    }
}

TEST(DialogModel, BuildsWindowsFromTheTemplate)
{
    RegisterTestDialog();
    // The test expects the 100 × 40 dialog units to become 150 × 65 pixels, and Go at (4, 8) sized
    // 40 × 14 to span (6, 13) to (66, 36), right and bottom being left plus width and top plus
    // height.
    Dialog dialog(*FindDialogTemplate(kTestDialog), nullptr, nullptr);
    EXPECT_EQ(dialog.GetText(), "Test");
    EXPECT_EQ(dialog.GetWindowRect(), (Rect{0, 0, 150, 65}));
    Window* go = dialog.GetItem(kGo);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetWindowRect(), (Rect{6, 13, 66, 36}));
    EXPECT_EQ(go->GetClientRect(), (Rect{0, 0, 60, 23}));
    EXPECT_FALSE(dialog.GetItem(kHidden)->IsVisible());
    EXPECT_FALSE(dialog.GetItem(kDisabled)->IsEnabled());
    EXPECT_EQ(dialog.GetItem(999), nullptr);
    EXPECT_EQ(dialog.IsButtonChecked(999), kUnchecked);

    std::vector<int> pressable;
    for (Window* button : dialog.GetPressableButtons())
        pressable.push_back(button->GetId());
    // Only visible, enabled push buttons and check boxes count, in template order; the static
    // label is left out.
    EXPECT_EQ(pressable, (std::vector<int>{kGo, kBox, kStay}));
}

TEST_F(DialogRun, InitFirstThenCommandsUntilEndedThenDestroy)
{
    script.Choose("Stay").Choose("Go");
    // The 42 passed here reaches the procedure as lParam of Init.
    int result = RunModalDialog(kTestDialog, nullptr, JournalProc, 42);
    EXPECT_EQ(result, kGo);
    EXPECT_EQ(journal.messages, (std::vector<std::string>{"init 42", "command 14", "command 10", "destroy"}));
}

TEST_F(DialogRun, HiddenDisabledAndStaticControlsCannotBePressed)
{
    // Presses on a hidden, a disabled, a static and an unknown control bring no command; only Go
    // does.
    script.Press(kHidden).Press(kDisabled).Press(kLabel).Press(999).Press(kGo);
    EXPECT_EQ(RunModalDialog(kTestDialog, nullptr, JournalProc), kGo);
    EXPECT_EQ(journal.messages, (std::vector<std::string>{"init 0", "command 10", "destroy"}));
}

TEST_F(DialogRun, ACheckBoxFlipsItsTickBeforeItsCommand)
{
    // The box starts unchecked; two choices tick and untick it, and after it is set indeterminate
    // a choice ticks it again.
    script.Choose("Box")
        .Choose("Box")
        .Inspect([](Dialog& dialog) { dialog.CheckButton(kBox, kIndeterminate); })
        .Choose("Box")
        .Choose("Go");
    RunModalDialog(kTestDialog, nullptr, JournalProc);
    EXPECT_EQ(journal.boxStateAtCommand, (std::vector<int>{kChecked, kUnchecked, kChecked}));
}

TEST_F(DialogRun, ClosingAndTheEndOfInput)
{
    script.Close();
    EXPECT_EQ(RunModalDialog(kTestDialog, nullptr, JournalProc), 77);
    EXPECT_EQ(journal.messages, (std::vector<std::string>{"init 0", "close", "destroy"}));

    // The script has run out: the end of input closes the dialog.
    journal.messages.clear();
    EXPECT_EQ(RunModalDialog(kTestDialog, nullptr, JournalProc), 77);
    EXPECT_EQ(journal.messages, (std::vector<std::string>{"init 0", "close", "destroy"}));

    // A dialog that ignores closing cannot outlive its input.
    journal.messages.clear();
    journal.ignoreClose = true;
    // When closing is ignored and input is gone, the run gives up with kDialogFailed, yet destroy
    // is still sent.
    EXPECT_EQ(RunModalDialog(kTestDialog, nullptr, JournalProc), kDialogFailed);
    EXPECT_EQ(journal.messages, (std::vector<std::string>{"init 0", "close", "destroy"}));
}

TEST_F(DialogRun, UnknownTemplateFailsWithoutCallingTheProcedure)
{
    // No template has this id, so not even Init is sent.
    EXPECT_EQ(RunModalDialog(424242, nullptr, JournalProc), kDialogFailed);
    EXPECT_TRUE(journal.messages.empty());
}

TEST_F(DialogRun, AScriptedChoiceThatNoButtonCarriesStopsTheScript)
{
    // Gone is hidden, so no button carries it; the script stops there, Go never runs, and the
    // dialog ends by closing with 77.
    script.Choose("Gone").Choose("Go");
    EXPECT_EQ(RunModalDialog(kTestDialog, nullptr, JournalProc), 77);
    EXPECT_TRUE(script.HasFailed());
    EXPECT_NE(script.GetError().find("\"Gone\""), std::string::npos);
    EXPECT_TRUE(script.IsFinished());
}

TEST(ButtonChoice, ByWholeTextInAnyCaseOrByAnUnambiguousFirstLetter)
{
    RegisterTestDialog();
    Dialog dialog(*FindDialogTemplate(kTestDialog), nullptr, nullptr);
    struct Case {
        const char* choice;
        int id; // 0: none
        bool ambiguous;
    } cases[] = {
        {"Go", kGo, false}, {"gO", kGo, false}, {"b", kBox, false},   {"S", kStay, false},
        {"G", kGo, false},  {"Gone", 0, false}, {"Greyed", 0, false}, {"Label", 0, false},
        {"", 0, false},     {"Go ", 0, false},  {"Bo", 0, false},
    };
    for (const Case& c : cases) {
        // Starting true proves the call clears the flag when the choice is not ambiguous.
        bool ambiguous = true;
        Window* found = FindButtonByChoice(dialog, c.choice, &ambiguous);
        // G finds Go because Gone is hidden and Greyed disabled; Bo is neither whole text nor one
        // letter, and a trailing space spoils Go.
        EXPECT_EQ(found ? found->GetId() : 0, c.id) << c.choice;
        EXPECT_EQ(ambiguous, c.ambiguous) << c.choice;
    }

    // Two visible, enabled buttons starting with the same letter.
    dialog.GetItem(kDisabled)->Enable(true);
    bool ambiguous = false;
    EXPECT_EQ(FindButtonByChoice(dialog, "g", &ambiguous), nullptr);
    EXPECT_TRUE(ambiguous);
}

TEST_F(DialogRun, TerminalShowsTitlePageAndPressableButtonsAndReadsChoices)
{
    // Lines are blank, two unknown choices, then go padded with spaces, which must still choose
    // Go.
    std::istringstream in("\nnothing\nx\n   go  \n");
    std::ostringstream out;
    TerminalFrontEnd terminal(in, out);
    platform::HookOverride<&platform::System::dialogFrontEnd> installedDialogFrontEnd(&terminal);

    struct Marker {
        static bool Proc(Dialog& dialog, DialogMessage message, std::uintptr_t wParam, std::intptr_t lParam)
        {
            // The page and the tick are set at Init so that the terminal's first listing shows
            // them as "page:" and "[x]".
            if (message == DialogMessage::Init) {
                dialog.GetItem(kLabel)->SetShownPage("https://pages.example/a.html");
                dialog.CheckButton(kBox, kChecked);
            }
            return JournalProc(dialog, message, wParam, lParam);
        }
    };
    EXPECT_EQ(RunModalDialog(kTestDialog, nullptr, Marker::Proc), kGo);

    std::string shown = out.str();
    EXPECT_NE(shown.find("Test\n"), std::string::npos);
    EXPECT_NE(shown.find("page: https://pages.example/a.html"), std::string::npos);
    EXPECT_NE(shown.find("  Go\n"), std::string::npos);
    EXPECT_NE(shown.find("  [x] Box\n"), std::string::npos);
    EXPECT_NE(shown.find("  Stay\n"), std::string::npos);
    EXPECT_EQ(shown.find("Gone"), std::string::npos);
    EXPECT_EQ(shown.find("Greyed"), std::string::npos);
    EXPECT_NE(shown.find("no button \"nothing\""), std::string::npos);
    EXPECT_NE(shown.find("no button \"x\""), std::string::npos);
}

TEST_F(DialogRun, TerminalEndOfInputClosesTheDialog)
{
    std::istringstream in("");
    std::ostringstream out;
    TerminalFrontEnd terminal(in, out);
    platform::HookOverride<&platform::System::dialogFrontEnd> installedDialogFrontEnd(&terminal);
    // Empty input closes the dialog, as running out of a script does.
    EXPECT_EQ(RunModalDialog(kTestDialog, nullptr, JournalProc), 77);
    EXPECT_EQ(journal.messages, (std::vector<std::string>{"init 0", "close", "destroy"}));
}
