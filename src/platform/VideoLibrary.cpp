#include "platform/VideoLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "platform/System.h"
#include "platform/VideoFunctions.h"

namespace platform {
namespace {

// The sanitizer and fuzz builds keep the libraries mapped once loaded: the
// leak checker runs at exit, and the blocks a library keeps for the whole
// process (its tables of codecs and formats) would read as leaks once the
// code that points to them is unmapped.
#ifdef RS_VIDEO_LIBRARY_STAYS_LOADED
constexpr bool kStaysLoaded = true;
#else
constexpr bool kStaysLoaded = false;
#endif

struct LoadedLibrary {
    std::array<void*, 4> handles{};
    VideoFunctions functions;

    ~LoadedLibrary()
    {
        if (kStaysLoaded)
            return;
        // Dependents first.
        for (auto handle = handles.rbegin(); handle != handles.rend(); ++handle)
            if (*handle)
                dlclose(*handle);
    }
};

std::string LoaderError()
{
    const char* text = dlerror();
    return text ? text : "unknown error";
}

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// A symbol's address as the field's function pointer type.
template <typename Function> bool Find(void* handle, const char* name, Function& function, std::string* error)
{
    void* address = dlsym(handle, name);
    if (!address)
        return Fail(error, std::string("the video library lacks ") + name);
    function = reinterpret_cast<Function>(address);
    return true;
}

bool Load(LoadedLibrary& library, const VideoLibraryNames& names, std::string* error)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        library.handles[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library.handles[i])
            return Fail(error, "the video libraries do not load: " + LoaderError());
    }
    VideoFunctions& functions = library.functions;
#define RS_VIDEO_FUNCTION_FIND(index, name)                                                                  \
    if (!Find(library.handles[index], #name, functions.name, error))                                         \
        return false;
    RS_VIDEO_FUNCTIONS(RS_VIDEO_FUNCTION_FIND)
#undef RS_VIDEO_FUNCTION_FIND
    return true;
}

} // namespace

// The load that whatever is open shares, the files the next load opens and
// how often they were loaded, under one lock.
struct VideoLibraryState {
    std::mutex mutex;
    std::weak_ptr<const VideoFunctions> loaded;
    VideoLibraryNames names = DefaultVideoLibraryNames();
    std::atomic<std::uint32_t> loads{0};
};

std::shared_ptr<VideoLibraryState> MakeVideoLibraryState() { return std::make_shared<VideoLibraryState>(); }

namespace {

VideoLibraryState& State() { return *GetSystem().videoLibrary; }

} // namespace

std::shared_ptr<const VideoFunctions> AcquireVideoLibrary(std::string* error)
{
    VideoLibraryState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (std::shared_ptr<const VideoFunctions> loaded = state.loaded.lock())
        return loaded;
    auto library = std::make_shared<LoadedLibrary>();
    if (!Load(*library, state.names, error))
        return nullptr;
    std::shared_ptr<const VideoFunctions> functions(library, &library->functions);
    state.loaded = functions;
    ++state.loads;
    return functions;
}

bool IsVideoLibraryLoaded()
{
    VideoLibraryState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return !state.loaded.expired();
}

std::uint32_t VideoLibraryLoads() { return State().loads; }

bool VideoLibraryStaysLoaded() { return kStaysLoaded; }

VideoLibraryNames DefaultVideoLibraryNames()
{
    return {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
            "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
            "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
            "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
}

VideoLibraryNames SetVideoLibraryNames(const VideoLibraryNames& names)
{
    VideoLibraryState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    VideoLibraryNames previous = state.names;
    state.names = names;
    return previous;
}

} // namespace platform
