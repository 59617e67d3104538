// RequireScript: the scripts' way to load the other files of their folder.
#include <string>

#include "ScriptTestSupport.h"
#include "core/PackFile.h"
#include "platform/Dialog.h"
#include "support/PackFixtures.h"

namespace {

class RequireScriptTest : public ScriptTest {
  protected:
    // The pack list is reached through a global accessor, so it is emptied before and after each
    // test to keep a pack added in one test from being read by the next.
    void SetUp() override
    {
        GetPackFileList().Clear();
        folder.UseAsDataRoot();
    }
    void TearDown() override { GetPackFileList().Clear(); }

    ScratchFolder folder;
};

TEST_F(RequireScriptTest, AFileRunsOnceAndEveryCallGetsWhatItReturned)
{
    // Counts its own runs in a global and returns a table plus a second value that RequireScript
    // must not pass on.
    folder.Write("Data/Scripts/shared.lua", "runs = (runs or 0) + 1\n"
                                            "local shared = { count = 0 }\n"
                                            "return shared, 'a second result is dropped'\n");
    folder.Write("Data/Scripts/quiet.lua", "quiet_ran = true\n");
    // The second call names the file in other letter case yet gets the same table, so names match
    // regardless of case. quiet.lua returns nothing, and each call to it yields true.
    ASSERT_TRUE(Run("local a = RequireScript('shared.lua')\n"
                    "a.count = a.count + 1\n"
                    "local b = RequireScript('Shared.LUA')\n"
                    "got = table.concat({ tostring(a == b), b.count, tostring(RequireScript('quiet.lua')),\n"
                    "                     tostring(RequireScript('quiet.lua')) }, ' ')\n"))
        << log.Text();
    // One run although the file was required twice: the second call is answered from what the
    // first returned.
    EXPECT_EQ(GlobalNumber("runs"), 1);
    // a == b is true, count is 1 from the single increment, and both calls to quiet.lua give true.
    EXPECT_EQ(GlobalString("got"), "true 1 true true");
}

TEST_F(RequireScriptTest, AFileInAPackIsReadAsTheStartScriptIs)
{
    // The pack stores the path with backslashes under Data\Scripts, and it is added to the pack
    // list before the script asks for it.
    ASSERT_TRUE(WriteTextPack("scripts.pak", {{"Data\\Scripts\\packed.lua", "return 'from the pack'"}}));
    ASSERT_EQ(GetPackFileList().AddPack("scripts.pak"), S_OK);
    ASSERT_TRUE(Run("got = RequireScript('packed.lua')")) << log.Text();
    EXPECT_EQ(GlobalString("got"), "from the pack");
}

TEST_F(RequireScriptTest, OnlyPlainFileNamesOfTheFolderAreTaken)
{
    // Each would reach a file that exists, were it taken.
    folder.Write("Data/outside.lua", "reached = true\n");
    folder.Write("Data/Scripts/sub/inner.lua", "reached = true\n");
    folder.Write("outside.lua", "reached = true\n");
    // The doubled backslashes are Lua escapes, so the script sees single ones; the last name ends
    // in a zero byte once Lua reads its escape.
    const char* const names[] = {
        "",   "../outside.lua", "..\\\\outside.lua", "sub/inner.lua", "sub\\\\inner.lua", "/outside.lua",
        "..", "C:outside.lua",  "inner.lua\\0"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string error = Error(std::string("RequireScript('") + name + "')");
        // Every name, the empty one too, gets the same refusal naming the folder, not a read of
        // the file.
        EXPECT_NE(error.find("is no file name of the folder Data\\Scripts\\"), std::string::npos) << error;
    }
    EXPECT_NE(Error("RequireScript()").find("bad argument #1 to 'RequireScript'"), std::string::npos);
    // reached is still nil, so none of the files that exist was run.
    ASSERT_TRUE(Run("reached = tostring(reached)"));
    EXPECT_EQ(GlobalString("reached"), "nil");
}

TEST_F(RequireScriptTest, AFileThatFailsIsNamedInTheErrorAndTriedAgainNextTime)
{
    const struct {
        const char* what;
        const char* text;
        const char* error;
    } cases[] = {
        {"missing", nullptr, "RequireScript: the script Data\\Scripts\\broken.lua cannot be read"},
        {"does not compile", "x = = 1\n", "Data\\Scripts\\broken.lua:1:"},
        {"raises an error", "local x = 1\nerror('no such circuit')\n",
         "Data\\Scripts\\broken.lua:2: no such circuit"},
        {"calls a binding wrongly", "SplitString(nil, ',')\n",
         "Data\\Scripts\\broken.lua:1: bad argument #1 to 'SplitString'"},
        {"raises an error without a place", "error('no such circuit', 0)\n",
         "Data\\Scripts\\broken.lua: no such circuit"},
        {"raises a table", "error({})\n", "Data\\Scripts\\broken.lua failed with a table value"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A null text writes nothing, so the first case finds no file at all.
        if (entry.text)
            folder.Write("Data/Scripts/broken.lua", entry.text);
        const std::string error = Error("RequireScript('broken.lua')");
        EXPECT_NE(error.find(entry.error), std::string::npos) << error;
    }
    // Every failed file was left unremembered, so the mended file runs and its value is returned.
    folder.Write("Data/Scripts/broken.lua", "return 'mended'\n");
    ASSERT_TRUE(Run("got = RequireScript('broken.lua')")) << log.Text();
    EXPECT_EQ(GlobalString("got"), "mended");
}

TEST_F(RequireScriptTest, FilesThatRequireEachOtherAreStoppedWithAnError)
{
    folder.Write("Data/Scripts/first.lua", "RequireScript('second.lua')\n");
    folder.Write("Data/Scripts/second.lua", "RequireScript('first.lua')\n");
    // first.lua requires second.lua, which requires first.lua while that is still running; the
    // error names the file entered twice.
    const std::string error = Error("RequireScript('first.lua')");
    EXPECT_NE(error.find("Data\\Scripts\\first.lua is required again while it runs"), std::string::npos)
        << error;
}

// The file's os.exit ends the run that required it, however it is
// caught, as it would in the start script itself.
TEST_F(RequireScriptTest, AFilesExitEndsTheRunThatRequiredIt)
{
    // The posted quit code is kept outside the state, so it is cleared before and after.
    platform::ClearPostedQuit();
    folder.Write("Data/Scripts/exits.lua", "os.exit(3)\n");
    // Run still reports success: the exit ends the chunk past the pcall, so after stays 0 and the
    // code 3 is posted.
    EXPECT_TRUE(Run("after = 0\npcall(RequireScript, 'exits.lua')\nafter = 1\n"));
    EXPECT_EQ(GlobalNumber("after"), 0);
    EXPECT_EQ(platform::GetPostedQuitCode(), 3);
    EXPECT_FALSE(log.Contains("Script error")) << log.Text();
    platform::ClearPostedQuit();
}

} // namespace
