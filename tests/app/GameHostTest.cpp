// The game host's frame: its order, its end, and the scene it draws.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"
#include "support/ToolPath.h"

#include "Render/PRender.h"
#include "Render/RenderObjectLoader.h"
#include "app/GameHost.h"
#include "core/GameObject.h"
#include "core/Task.h"
#include "core/TaskPriorities.h"
#include "interface/InputManager.h"
#include "platform/Dialog.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "platform/HeadlessInputDevice.h"

namespace {

// Moment is a free function called from Recorder and from Doomed's destructor, so it reaches the
// host through this pointer; Start sets it and the fixture's destructor clears it.
GameHost* g_host = nullptr;

// "name: presents, draws" of the host at this moment.
std::string Moment(const std::string& name)
{
    // Presents come from the headless device and draws from the host, so each journal line shows
    // how far the frame had got when it was written.
    return name + ": presents " + std::to_string(g_host->GetHeadlessDevice()->GetPresentCount()) +
           ", draws " + std::to_string(g_host->GetDrawCount());
}

// A task that writes a line each step and runs an action of the test's.
class Recorder : public CPTask {
  public:
    Recorder(std::string name, int priority, std::vector<std::string>& journal,
             std::function<void(int step)> action = nullptr)
        : m_name(std::move(name)), m_journal(journal), m_action(std::move(action))
    {
        SetPriority(priority);
    }
    std::uint32_t GetObjectSize() const override { return sizeof(Recorder); }
    std::string GetTypeName() const override { return "Recorder"; }
    int GetTaskType() const override { return 0; }
    // The count goes up before the action is called, so the first Step passes 1; the tests use
    // this to act on a chosen step.
    void Step() override
    {
        m_journal.push_back(Moment(m_name));
        if (m_action)
            m_action(++m_steps);
    }

  private:
    std::string m_name;
    std::vector<std::string>& m_journal;
    std::function<void(int)> m_action;
    int m_steps = 0;
};

// Writes a line when the deferred deletes reach it.
class Doomed : public CPObject {
  public:
    explicit Doomed(std::vector<std::string>& journal) : m_journal(journal) {}
    // Writing from the destructor shows in the journal exactly when the deferred delete ran,
    // compared with the present and draw counts.
    ~Doomed() override { m_journal.push_back(Moment("deleted")); }
    std::uint32_t GetObjectSize() const override { return sizeof(Doomed); }
    std::string GetTypeName() const override { return "Doomed"; }

  private:
    std::vector<std::string>& m_journal;
};

class Host : public ::testing::Test {
  protected:
    void Start(int frames)
    {
        GameHost::Options options;
        options.frames = frames;
        options.dataRoot = data.GetPath();
        host = std::make_unique<GameHost>(options);
        g_host = host.get();
    }
    void Add(CPTask& task)
    {
        CPObjectPtr pointer(&task);
        // A failed ASSERT here only returns from Add, so the test goes on running after it.
        ASSERT_TRUE(host->GetKernel().AddTask(pointer));
    }
    ~Host() override
    {
        host.reset();
        g_host = nullptr;
        // A quit left posted would end the next test's first Run at once.
        platform::ClearPostedQuit();
    }

    ScratchFolder data;
    std::vector<std::string> journal;
    // Tasks the test makes must outlive the host, which lets go of them.
    std::vector<std::unique_ptr<Recorder>> tasks;
    std::unique_ptr<GameHost> host;
};

} // namespace

TEST_F(Host, AFrameReadsInputStepsTasksByPriorityDrawsPresentsThenDeletes)
{
    Start(2);
    // The mouse is moved once before Run; ai logs 100 on both frames, which shows that input is
    // read at the start of each frame.
    host->GetHeadlessInput()->MoveMouseTo(100.0f, 50.0f);
    // Added out of order; each draws one debug line a frame, and the first
    // to step queues an object for deletion.
    const auto drawLine = [](int) { GetRender()->AddDebugLine(0xFFFFFFFFu, {10, 0, 0}, {10, 1, 0}); };
    // The tasks are added in the order default, race, physics, ai; the journal expects ai,
    // physics, race, default, so stepping follows these priorities and not the order of insertion.
    tasks.push_back(std::make_unique<Recorder>("default", taskpriority::kDefault, journal));
    tasks.push_back(std::make_unique<Recorder>("race", taskpriority::kRaceProgress, journal, drawLine));
    tasks.push_back(std::make_unique<Recorder>("physics", taskpriority::kPhysicsWorld, journal));
    tasks.push_back(std::make_unique<Recorder>("ai", taskpriority::kAIManager, journal, [this](int step) {
        journal.push_back("mouse " + std::to_string(static_cast<int>(GetInputManager()->GetMouseX())));
        if (step == 1) {
            // The object is queued during frame 1; the expected journal has it deleted after that
            // frame's present and draw and before frame 2's first task.
            EXPECT_TRUE(QueueObjectForDelete(new Doomed(journal)));
        }
    }));
    for (auto& task : tasks)
        Add(*task);

    // Run returns the number of frames it ran: 2 here, 3 when a quit is posted on step 3, and 0
    // after Quit.
    EXPECT_EQ(host->Run(), 2);
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "ai: presents 0, draws 0", "mouse 100", "physics: presents 0, draws 0",
                           "race: presents 0, draws 0", "default: presents 0, draws 0",
                           "deleted: presents 1, draws 1", // once the frame that used it is drawn
                           "ai: presents 1, draws 1", "mouse 100", "physics: presents 1, draws 1",
                           "race: presents 1, draws 1", "default: presents 1, draws 1"}));
    EXPECT_EQ(host->GetHeadlessDevice()->GetPresentCount(), 2u);
    EXPECT_TRUE(GetDeferredDeleteList().empty());
}

TEST_F(Host, AQuitPostedDuringAFrameEndsTheRunAfterThatFrame)
{
    Start(10);
    tasks.push_back(std::make_unique<Recorder>("quitter", taskpriority::kDefault, journal, [](int step) {
        if (step == 3)
            platform::PostQuit(0);
    }));
    Add(*tasks.back());
    EXPECT_EQ(host->Run(), 3);
    EXPECT_EQ(host->GetHeadlessDevice()->GetPresentCount(), 3u); // the asking frame is drawn
    EXPECT_EQ(journal.size(), 3u);

    // The next host starts afresh; the host's own Quit works the same way.
    host.reset();
    Start(10);
    EXPECT_EQ(host->Run(), 10);
    host->Quit();
    // Quit on the host takes effect before any frame, so this Run draws nothing.
    EXPECT_EQ(host->Run(), 0);
}

TEST_F(Host, AStaticSceneLoadedWithoutALevelIsDrawn)
{
    const std::string builder = ToolPath("rsmesh");
    // An empty ToolPath means the mesh builder was not built, and the test is skipped rather than
    // failed.
    if (builder.empty())
        GTEST_SKIP() << "rsmesh is not built";
    // Four vertices at x = 10 span y and z from -1 to 1, and two triangles make the quad; the
    // single indexed draw below should therefore have 2 primitives.
    data.Write("quad.txt", "layout plain\n"
                           "node Quad\n"
                           "  vertex 10 -1 -1\n  vertex 10 1 -1\n  vertex 10 1 1\n  vertex 10 -1 1\n"
                           "  triangle 0 1 2\n  triangle 0 2 3\n"
                           "end\n");
    // The empty file makes the Data/Meshes folder exist before the builder writes its .msh and
    // .rdf files into it.
    data.Write("Data/Meshes/placeholder", "");
    // Every path is quoted so the command survives spaces, and the builder's output is thrown
    // away; only its exit status is checked.
    const std::string command = "\"" + builder + "\" \"" + data.Path("quad.txt") + "\" \"" +
                                data.Path("Data/Meshes/quad.msh") + "\" \"" +
                                data.Path("Data/Meshes/quad.rdf") + "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    Start(1);
    auto* quad = GetRenderObjectLoader()->LoadRenderObject("quad.rdf", 0).As<CPGameObject>();
    ASSERT_NE(quad, nullptr);
    GetRender()->SetDefaultCamera(); // looks along +x at the quad
    EXPECT_EQ(host->Run(), 1);

    const auto& draws = host->GetHeadlessDevice()->GetLastFrameDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, platform::DrawRecord::Kind::IndexedPrimitive);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    // The draw must use the vertex buffer that was registered for the loaded static mesh, which
    // ties the recorded draw to this quad.
    EXPECT_EQ(draws[0].vertexBuffer,
              GetRender()->GetStaticMeshes().FindStaticMesh("quad.mshquad")->vertexBuffer);
    // The quad was loaded outside any level, so the test deletes its tree itself.
    CPGameObject::DeleteTree(quad);
}

TEST_F(Host, HeardSoundThatCannotOpenFallsBackToTheHeadlessSoundWithALogLine)
{
    // No output driver of that name exists, so no device opens.
    ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    GameHost::Options options;
    options.frames = 2;
    options.dataRoot = data.GetPath();
    // Asking for heard sound while no driver can open must not stop the host: it still runs both
    // frames and writes the fallback line to the log.
    options.sound = true;
    host = std::make_unique<GameHost>(options);
    g_host = host.get();
    EXPECT_EQ(host->Run(), 2);
    EXPECT_NE(data.Read("log.txt").find("No sound can be heard ("), std::string::npos);
    ::unsetenv("ALSOFT_DRIVERS");
}
