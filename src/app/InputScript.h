#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class HeadlessInputDevice;
}

// Keyboard and mouse input played back from a small text file, so that a
// headless run presses the menu's buttons as a player would. One event a
// line: the frame before which it happens (0 is the first frame), a word,
// and its values; "#" starts a comment, blank lines are skipped.
//
//   screen 640 480       the size of the interface the positions are on
//                        (640 x 480 when no line says)
//   30 move 320 180      the mouse moves to x 320, y 180 of that interface
//
// The screens stand centred, so a position keeps its place from the middle
// of the interface at any screen size, and the interface's scale turns it
// into the screen's pixels: a file plays alike in a window of any size.
//   31 press 0           mouse button 0 (the left one) goes down
//   32 release 0         and up again
//   40 keydown 28        a key goes down, by keyboard scan code
//   41 keyup 28
//   50 resize 800 500    the player sizes the window to 800 x 500 pixels
//   60 fullscreen        the player switches to full screen, or back
class InputScript {
  public:
    enum class Kind { kMove, kPress, kRelease, kKeyDown, kKeyUp, kResize, kFullscreen };
    struct Event {
        int frame = 0;
        Kind kind = Kind::kMove;
        float x = 0.0f;
        float y = 0.0f;
        int code = 0;  // button index or scan code
        int width = 0; // the window's new size
        int height = 0;
    };
    // What a frame's events ask of the window.
    struct WindowChange {
        int width = 0; // 0 when the size stays
        int height = 0;
        int fullscreenSwitches = 0;
    };
    static constexpr int kLargestWindow = 16384;

    // Reads the events from text; false, with the line and the fault in
    // `error`, at the first line that is not an event (nothing is kept).
    bool Parse(const std::string& text, std::string& error);
    // Reads the file; false when it cannot be read or parsed.
    bool Load(const std::string& path, std::string& error);

    // Hands the device every event of that frame, in file order, and says
    // in `window` what the frame asks of the window.
    void Play(int frame, platform::HeadlessInputDevice& device, WindowChange& window);
    // The same for a player that has no window to change.
    void Play(int frame, platform::HeadlessInputDevice& device)
    {
        WindowChange unused;
        Play(frame, device, unused);
    }

    const std::vector<Event>& GetEvents() const { return m_events; }

    // The file's position (x, y) on the screen the game now has, in its pixels.
    void ToScreen(float& x, float& y) const;

    static constexpr float kDefaultWidth = 640.0f;
    static constexpr float kDefaultHeight = 480.0f;

  private:
    std::vector<Event> m_events; // by frame, file order within a frame
    float m_width = kDefaultWidth;
    float m_height = kDefaultHeight;
    std::size_t m_next = 0;
};
