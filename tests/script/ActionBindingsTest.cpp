/*
 * Checks the script functions that read and change key bindings against the engine's input
 * manager. Load writes a config into the scratch data root and parses it, and Listing runs
 * GetActionNames in Lua and joins its three results into one string. The tests cover the listing
 * order, the case with no input manager, rebinding through UpdateActions, saving and loading, and
 * the key-assign flag.
 */
#include <string>

#include "ScriptTestSupport.h"
#include "interface/InputManager.h"
#include "script/ScriptImports.h"

namespace {

class ActionScriptTest : public ScriptTest {
  protected:
    // Making the scratch folder the data root lets bare names such as "Actions.cfg", written by
    // Load and read by LoadActions, resolve inside it.
    void SetUp() override { folder.UseAsDataRoot(); }

    void Load(const std::string& text)
    {
        folder.Write("Actions.cfg", text);
        // An ASSERT in a helper only leaves Load, so the calling test keeps running after a parse
        // failure.
        ASSERT_EQ(manager.ParseActionsConfig("Actions.cfg"), S_OK) << log.Text();
    }
    // The three results of GetActionNames as "count: keys / actions".
    std::string Listing(const std::string& call = "GetActionNames()")
    {
        EXPECT_TRUE(
            Run("n, keys, actions = " + call +
                "\nlisting = n .. ': ' .. table.concat(keys, ',') .. ' / ' .. table.concat(actions, ',')"))
            << log.Text();
        return GlobalString("listing");
    }

    ScratchFolder folder;
    // This is the same manager the script functions act on, so the tests can check its state
    // directly.
    CPInputManager& manager = engine.services->Input();
};

// Each CRLF-ended line holds id;text;key;flag. GetActionNames returns the third fields as keys and
// the second as actions.
const char* const kThreeActions = "up;Forward;Up;false\r\nfire;Fire;Space;false\r\nshoot2;Fire 2;3;true\r\n";

} // namespace

TEST_F(ActionScriptTest, GetActionNamesListsKeysAndActionTextsInFileOrder)
{
    Load(kThreeActions);
    EXPECT_EQ(Listing(), "3: Up,Space,3 / Forward,Fire,Fire 2");
    // Arguments make no difference to where the tables go.
    EXPECT_EQ(Listing("GetActionNames(1, 'x', {})"), "3: Up,Space,3 / Forward,Fire,Fire 2");
}

TEST_F(ActionScriptTest, WithoutAnInputManagerTheListIsEmpty)
{
    ImportOverride<&ScriptImports::input> noInputManager(nullptr);
    // A count of 0 and two empty tables joined around the separators give "0:  / ".
    EXPECT_EQ(Listing(), "0:  / ");
    EXPECT_TRUE(Run(
        "SetAction('Fire', 'X', false); SaveActions(); UpdateActions(); LoadActions('a'); SetAssignKey()"));
}

TEST_F(ActionScriptTest, RebindingShowsAtOnceAndReachesTheControlsAfterUpdateActions)
{
    Load(kThreeActions);
    ASSERT_TRUE(Run("SetAction('Fire', 'X', true)"));
    EXPECT_EQ(Listing(), "3: Up,X,3 / Forward,Fire,Fire 2");
    const int xCode = 0x2D;
    // The listing already shows X, but the keyboard table has not yet mapped X to the action.
    EXPECT_NE(manager.GetKeyboardAction(xCode).actionText, "fire");

    ASSERT_TRUE(Run("UpdateActions()"));
    // UpdateActions also rewrites Actions.cfg with the new key, as the next check shows.
    EXPECT_EQ(manager.GetKeyboardAction(xCode).actionText, "fire");
    EXPECT_NE(folder.Read("Actions.cfg").find("fire;Fire;X;false"), std::string::npos)
        << folder.Read("Actions.cfg");
}

TEST_F(ActionScriptTest, SaveActionsWritesAndLoadActionsReadsBack)
{
    Load(kThreeActions);
    ASSERT_TRUE(Run("SetAction('Forward', 'W', false); SaveActions()"));
    EXPECT_NE(folder.Read("Actions.cfg").find("up;Forward;W;false"), std::string::npos);

    folder.Write("Other.cfg", "jump;Jump;J;false\r\n");
    ASSERT_TRUE(Run("LoadActions('Other.cfg')"));
    // LoadActions replaces the whole list rather than merging into it.
    EXPECT_EQ(Listing(), "1: J / Jump");
    // A file that is not there changes nothing and raises nothing.
    ASSERT_TRUE(Run("LoadActions('Missing.cfg')"));
    EXPECT_EQ(Listing(), "1: J / Jump");
}

TEST_F(ActionScriptTest, SetAssignKeyRaisesTheFlag)
{
    ASSERT_FALSE(manager.IsAssigningKey());
    ASSERT_TRUE(Run("SetAssignKey()"));
    EXPECT_TRUE(manager.IsAssigningKey());
}
