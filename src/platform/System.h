#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Embedding.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/Result.h"

namespace platform {

class MusicOutput;
class Shell;
struct FolderListings;
struct VideoLibraryState;

// A video library state of its own, nothing loaded (VideoLibrary.cpp).
std::shared_ptr<VideoLibraryState> MakeVideoLibraryState();

// Media graphs and video objects made and not yet released.
struct MediaCounts {
    std::size_t graphs = 0;
    std::size_t videoObjects = 0;
};

// How many kinds of media and video call a test can plan to fail
// (MediaFailure and VideoFailure in HeadlessMedia.h).
constexpr std::size_t kMediaFailureKinds = 5;
constexpr std::size_t kVideoFailureKinds = 13;

// The process's ties to the machine in one place: where time, pauses and
// the calendar come from, the desktop's shell and the user at the dialogs,
// where the files are, what the embedded objects and the music are made
// and heard through, the random numbers, and the failures a test planned;
// and what the platform keeps while the process runs: the clock's start,
// the media objects alive, the desktop's shell, the video libraries' load.
// One is in force at a time: the process's own until the services' owner
// puts its own in force (SystemScope), which starts as a copy of the one it
// replaces. An empty or null hook means the machine's own behaviour.
struct System {
    std::function<std::uint32_t()> clock;
    std::function<void(std::uint32_t)> sleep;
    std::function<LocalDateTime()> localTime;
    Shell* shell = nullptr;
    DialogFrontEnd* dialogFrontEnd = nullptr;
    // Null: a recording web browser (an empty factory counts as null).
    EmbeddedObjectFactory embeddedObjectFactory;
    std::vector<std::string>* callRecorder = nullptr;
    MusicOutput* musicOutput = nullptr;
    std::string dataRoot = ".";
    std::uint32_t randState = 1;
    // The stream of looks alone (smoke, sparks): drawing from it never moves
    // the game's own sequence on.
    std::uint32_t visualRandState = 1;
    bool visualRandActive = false;

    // The dialogs' resources and screen, and a quit the message loop was
    // asked for.
    std::map<int, DialogTemplate> dialogTemplates;
    int screenWidth = 1024;
    int screenHeight = 768;
    bool quitPosted = false;
    int quitCode = 0;

    // Calls a test asked to fail; S_OK (or None) fails nothing.
    std::array<HResult, kMediaFailureKinds> mediaFailures{};
    std::array<HResult, kVideoFailureKinds> videoFailures{};
    ReplaceStage replaceFailure = ReplaceStage::None;

    // How often the component runtime and the embedding were started and
    // not yet ended.
    int componentStarts = 0;
    int embeddingStarts = 0;
    // The folder listings a FolderListingScope keeps; null while none lives.
    FolderListings* folderListings = nullptr;

    // Where the machine's clock counts from when no hook is set: the first
    // system's making, which every copy carries on.
    std::chrono::steady_clock::time_point clockStart = std::chrono::steady_clock::now();
    // Shared by every copy: an object is counted whichever system made it
    // and whichever is in force when it goes.
    std::shared_ptr<MediaCounts> mediaCounts = std::make_shared<MediaCounts>();
    // The desktop's own shell, where no shell is set; made when first asked
    // for and shared by the copies made after.
    std::shared_ptr<Shell> desktopShell;
    // The video libraries' load, shared by every copy: whatever is open at
    // once, under whichever system, holds one load.
    std::shared_ptr<VideoLibraryState> videoLibrary = MakeVideoLibraryState();
    // Whether the headless device checks every index a draw reads, and
    // whether it keeps the detail of each draw that only a reader of the
    // recording looks at (the bytes of dynamic buffers, the values set on
    // effects, the passes drawn): on in the builds that look for faults,
    // off where they cost speed. Tests switch both on.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
    bool checkDrawIndices = true;
    bool keepDrawDetail = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
    bool checkDrawIndices = true;
    bool keepDrawDetail = true;
#else
    bool checkDrawIndices = false;
    bool keepDrawDetail = false;
#endif
#else
    bool checkDrawIndices = false;
    bool keepDrawDetail = false;
#endif
};

// The system in force.
System& GetSystem();

// Puts a system in force for as long as this lives, and the one before back
// when it goes.
class SystemScope {
  public:
    explicit SystemScope(System& system);
    ~SystemScope();
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;

  private:
    System* m_previous;
};

// Puts a stand-in in one hook of the system in force for as long as this
// lives, and what was there back when it goes:
//     platform::HookOverride<&platform::System::clock> clock([&] { return now; });
template <auto Hook> class HookOverride {
  public:
    using Value = std::decay_t<decltype(std::declval<System&>().*Hook)>;

    explicit HookOverride(Value replacement) : m_system(GetSystem()), m_previous(std::move(m_system.*Hook))
    {
        m_system.*Hook = std::move(replacement);
    }
    ~HookOverride() { m_system.*Hook = std::move(m_previous); }

    HookOverride(const HookOverride&) = delete;
    HookOverride& operator=(const HookOverride&) = delete;

  private:
    System& m_system;
    Value m_previous;
};

} // namespace platform
