/*
 * Tests for the script functions that reach outside the game: file checks, opening addresses and
 * documents through the desktop shell, picture sizes, and the car tuning keys. The fixture gives
 * the player a car and installs a recording shell in place of the system one, so requests are
 * recorded and checked rather than sent. Each test writes its files into the level's folder, runs
 * script lines, and reads the answer back from a Lua global or from the renderer's game values and
 * the car's handling.
 */
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "Render/PRender.h"
#include "platform/RecordingShell.h"
#include "platform/System.h"

namespace {

// A true-colour picture file of the given size, 32 bits a pixel.
std::string TgaPicture(int width, int height)
{
    // An 18-byte header; each size is stored as its low byte only, so sizes must stay below 256.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width);
    bytes[14] = static_cast<char>(height);
    bytes[16] = 32;
    // Pixel data follows at 4 bytes a pixel, so a 3 x 5 picture adds 60 bytes after the header.
    bytes.append(static_cast<std::size_t>(width * height * 4), '\x7f');
    return bytes;
}

class SystemBindingsTest : public LevelScriptTest {
  protected:
    // The tuning test needs a car whose handling the tuning calls change.
    SystemBindingsTest() { car = GiveCar(player); }

    // Assigns the call's result to the global a and reads it as Lua truth: nil and false give
    // false, any other value gives true. The call must therefore be an expression; a failed run is
    // reported with the log.
    bool Answer(const std::string& call)
    {
        EXPECT_TRUE(Run("a = " + call)) << call << "\n" << log.Text();
        lua_getglobal(L, "a");
        const bool answer = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return answer;
    }

    CPRender& render = engine.services->Render();
    platform::RecordingShell shell;
    // Declared after the shell, so it is destroyed first and the hook never points at a destroyed
    // shell.
    platform::HookOverride<&platform::System::shell> m_installedShell{&shell};
    CPCar* car = nullptr;
};

} // namespace

TEST_F(SystemBindingsTest, FilesExistOnlyWhenTheyOpenForReading)
{
    folder.Write("Data/Docs/Manual.txt", "read me");
    // The name differs from the file on disk in case and uses backslashes, yet the file is found.
    EXPECT_TRUE(Answer("IsFileExists('data\\\\docs\\\\manual.TXT')"));
    EXPECT_FALSE(Answer("IsFileExists('Data\\\\Docs')")); // a folder
    EXPECT_FALSE(Answer("IsFileExists('Data\\\\Docs\\\\missing.txt')"));
    EXPECT_FALSE(Answer("IsFileExists('')"));
    EXPECT_FALSE(Answer("IsFileExists(nil)"));
}

TEST_F(SystemBindingsTest, AddressesAndExistingDocumentsGoToTheDesktop)
{
    folder.Write("Data/Docs/Manual.txt", "read me");
    Do("GoURLlink('http://example.test/stats'); GoURL('Data\\\\Docs\\\\Manual.txt'); "
       "GoURL('Data\\\\nothing.txt')");
    // The document as it sits on disk: the game's name of it, relative to
    // its data folder and with backslashes, would reach nothing there.
    const std::vector<std::string> expected = {"open http://example.test/stats",
                                               "open " + folder.GetPath() + "/Data/Docs/Manual.txt"};
    // The missing document sends no request at all, so only two are recorded.
    EXPECT_EQ(shell.GetRequests(), expected);
    // With the shell refusing, the failure is logged with the address and the script still runs.
    shell.FailRequests(true);
    Do("GoURLlink('http://example.test/')");
    EXPECT_TRUE(log.Contains("Cannot open \"http://example.test/\""));
}

TEST_F(SystemBindingsTest, PictureSizeIsItsOwnNotRoundedAndZeroWhenUnreadable)
{
    folder.Write("Data/Textures/odd.tga", TgaPicture(3, 5));
    folder.Write("Data/Textures/broken.tga", "not a picture");
    Do("w, h = GetTextureSize('Data\\\\Textures\\\\odd.tga')");
    EXPECT_EQ(GlobalNumber("w"), 3.0);
    EXPECT_EQ(GlobalNumber("h"), 5.0);
    // An unreadable file, a missing file and a nil name each give a size of 0 by 0.
    for (const char* name : {"'Data\\\\Textures\\\\broken.tga'", "'missing.tga'", "nil"}) {
        Do(std::string("w, h = GetTextureSize(") + name + ")");
        EXPECT_EQ(GlobalNumber("w"), 0.0) << name;
        EXPECT_EQ(GlobalNumber("h"), 0.0) << name;
    }
}

TEST_F(SystemBindingsTest, TuningIndexStaysWithinTheNineteenValues)
{
    // Pup lowers the index, and at 0 it stays 0.
    Do("Pup()");
    EXPECT_EQ(render.GetGameValues().TuningIndex(), 0);
    // Thirty presses of Pdown stop at 18, the last of the nineteen values.
    Do("for i = 1, 30 do Pdown() end");
    EXPECT_EQ(render.GetGameValues().TuningIndex(), 18);
    Do("Pup()");
    EXPECT_EQ(render.GetGameValues().TuningIndex(), 17);
}

TEST_F(SystemBindingsTest, EachTuningIndexMovesItsOwnValueByItsStep)
{
    using Field = float CPCarHandling::*;
    // The table's order is the tuning index's order: index i moves fields[i] by its step.
    const struct {
        Field field;
        float step;
    } fields[] = {
        {&CPCarHandling::sensorInset, 0.01f},    {&CPCarHandling::sensorHeight, 0.01f},
        {&CPCarHandling::sensorLength, 0.01f},   {&CPCarHandling::wheelRadius, 0.01f},
        {&CPCarHandling::frontMinRadius, 0.01f}, {&CPCarHandling::backMinRadius, 0.01f},
        {&CPCarHandling::springFront, 1.0f},     {&CPCarHandling::springRear, 1.0f},
        {&CPCarHandling::damping, 10.0f},        {&CPCarHandling::maxFrontSpeed, 1.0f},
        {&CPCarHandling::maxRearSpeed, 1.0f},    {&CPCarHandling::frictionFront, 1.0f},
        {&CPCarHandling::frictionBack, 1.0f},    {&CPCarHandling::slideFriction, 0.05f},
        {&CPCarHandling::accelFront, 1.0f},      {&CPCarHandling::accelBack, 1.0f},
        {&CPCarHandling::brake, 0.1f},           {&CPCarHandling::yawInertion, 0.05f},
        {&CPCarHandling::pitchInertion, 0.05f},
    };
    const CPCarHandling& handling = car->GetHandling();
    // For each index, Pright must move only that field, by exactly its step, and Pleft must move
    // it back.
    for (int index = 0; index < 19; ++index) {
        render.GetGameValues().TuningIndex() = index;
        std::vector<float> before;
        for (const auto& f : fields)
            before.push_back(handling.*f.field);
        Do("Pright()");
        for (int other = 0; other < 19; ++other) {
            // The tolerance of 1e-4 absorbs float rounding in the steps, such as 0.01.
            const float moved = handling.*fields[other].field - before[static_cast<std::size_t>(other)];
            EXPECT_NEAR(moved, other == index ? fields[other].step : 0.0f, 1e-4f)
                << index << " moved " << other;
        }
        Do("Pleft()");
        EXPECT_NEAR(handling.*fields[index].field, before[static_cast<std::size_t>(index)], 1e-4f) << index;
    }
    // No level, or an index past the table: nothing to tune.
    render.GetGameValues().TuningIndex() = 25;
    Do("Pright(); Pleft()");
    level.reset();
    render.GetGameValues().TuningIndex() = 8;
    Do("Pright(); Pleft()");
}
