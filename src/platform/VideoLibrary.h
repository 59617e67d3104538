#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// FFmpeg's libraries and the many they pull in take some 25 MB of a
// process once mapped, and the game shows video only now and then: they are
// loaded when the first video opens and unloaded when the last one closes.
namespace platform {

struct VideoFunctions;

// The functions, loading the libraries if no one holds them yet; they stay
// loaded while any pointer returned lives. Null with the reason in *error
// when a library does not load or lacks a function.
std::shared_ptr<const VideoFunctions> AcquireVideoLibrary(std::string* error);

// Whether someone holds the libraries now.
bool IsVideoLibraryLoaded();
// How many times the libraries have been loaded in this process.
std::uint32_t VideoLibraryLoads();
// Whether the libraries stay mapped once loaded (the sanitizer builds).
bool VideoLibraryStaysLoaded();

// The library files as the loader finds them: libavutil, libswscale,
// libavcodec and libavformat, of the versions the game was built with.
using VideoLibraryNames = std::array<std::string, 4>;
VideoLibraryNames DefaultVideoLibraryNames();
// The files the next load opens, for tests; returns those it would have.
VideoLibraryNames SetVideoLibraryNames(const VideoLibraryNames& names);

} // namespace platform
