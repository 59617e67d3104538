/*
 * Parses a small text file of timed input events into a list sorted by frame, then replays it one
 * frame at a time into a headless input device. Parse reads each line, drops comments and blank
 * lines, and sends "screen" lines to ParseScreen and all others to ParseEvent. The first faulty
 * line stops it and leaves the stored script as it was. Play keeps a cursor, m_next, into the
 * sorted list: it skips the events of earlier frames, hands the current frame's events to the
 * device and gathers window requests in a WindowChange. ToScreen maps move positions from the
 * file's screen size onto the current interface.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <fstream>
#include <locale>
#include <sstream>

#include "core/GameSettings.h"
#include "platform/HeadlessInputDevice.h"

namespace {

// Matches the word exactly and case-sensitively, so "Move" is refused; `kind` is left untouched
// when no word matches.
bool KindOf(const std::string& word, InputScript::Kind& kind)
{
    static const struct {
        const char* word;
        InputScript::Kind kind;
    } kWords[] = {{"move", InputScript::Kind::kMove},
                  {"press", InputScript::Kind::kPress},
                  {"release", InputScript::Kind::kRelease},
                  {"keydown", InputScript::Kind::kKeyDown},
                  {"keyup", InputScript::Kind::kKeyUp},
                  {"resize", InputScript::Kind::kResize},
                  {"fullscreen", InputScript::Kind::kFullscreen}};
    for (const auto& entry : kWords) {
        if (word == entry.word) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

// The event of one line; false when the line is not one.
bool ParseEvent(const std::string& line, InputScript::Event& event, std::string& fault)
{
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::string word;
    // The frame comes first, so a line such as "move 3 4" fails here because "move" is no number.
    if (!(in >> event.frame) || event.frame < 0) {
        fault = "a frame number (0 or more) must start the line";
        return false;
    }
    if (!(in >> word) || !KindOf(word, event.kind)) {
        fault = "the event must be move, press, release, keydown, keyup, resize or fullscreen";
        return false;
    }
    // Each case sets `fault` whether or not its values were read; the caller only sees it when
    // `ok` is false, and trailing text below replaces it. Fullscreen takes no values and sets
    // none.
    bool ok = false;
    switch (event.kind) {
    case InputScript::Kind::kMove:
        ok = static_cast<bool>(in >> event.x >> event.y);
        fault = "move needs x and y";
        break;
    case InputScript::Kind::kPress:
    case InputScript::Kind::kRelease:
        ok = (in >> event.code) && event.code >= 0 && event.code < platform::InputDevice::kButtonCount;
        fault = word + " needs a mouse button from 0 to 7";
        break;
    case InputScript::Kind::kKeyDown:
    case InputScript::Kind::kKeyUp:
        ok = (in >> event.code) && event.code >= 0 && event.code < platform::InputDevice::kKeyCount;
        fault = word + " needs a scan code from 0 to 255";
        break;
    case InputScript::Kind::kResize:
        ok = (in >> event.width >> event.height) && event.width > 0 && event.height > 0 &&
             event.width <= InputScript::kLargestWindow && event.height <= InputScript::kLargestWindow;
        fault = "resize needs a width and a height from 1 to " + std::to_string(InputScript::kLargestWindow);
        break;
    case InputScript::Kind::kFullscreen:
        ok = true;
        break;
    }
    // Any word left after the event's values refuses the line: "30 move 1 2 3" fails with
    // unexpected "3".
    std::string rest;
    if (ok && in >> rest) {
        fault = "unexpected \"" + rest + "\" after the event";
        return false;
    }
    return ok;
}

// "screen W H": the size of the interface the file's positions are on.
bool ParseScreen(const std::string& line, float& width, float& height, std::string& fault)
{
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::string word, rest;
    in >> word;
    // Width and height are read as floats, so "screen 640.5 480" is taken. On a fault they may
    // already be half written, but Parse passes its own locals and then returns false, so nothing
    // is kept.
    if (!(in >> width >> height) || width <= 0.0f || height <= 0.0f || (in >> rest)) {
        fault = "screen needs a width and a height above 0";
        return false;
    }
    return true;
}

bool StartsWithScreen(const std::string& line)
{
    // Parse calls this only after skipping blank lines, so `start` is always a real position. The
    // comparison takes up to six characters from there.
    const std::size_t start = line.find_first_not_of(" \t");
    return line.compare(start, 6, "screen") == 0;
}

} // namespace

bool InputScript::Parse(const std::string& text, std::string& error)
{
    std::vector<Event> events;
    // Starts at 640 x 480 when no screen line appears. A later screen line overwrites an earlier
    // one, and ToScreen uses the one size for every move, so the last screen line counts for the
    // whole file.
    float width = kDefaultWidth, height = kDefaultHeight;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Everything from the first '#' on is dropped: "30 move 1 2 # corner" parses as "30 move 1
        // 2".
        line = line.substr(0, line.find('#'));
        // Also counts '\r' as blank, so the empty lines of a CRLF file are skipped. A trailing
        // '\r' on other lines is skipped as whitespace by the stream reads.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        Event event;
        std::string fault;
        if (StartsWithScreen(line)) {
            if (!ParseScreen(line, width, height, fault)) {
                error = "line " + std::to_string(number) + ": " + fault;
                return false;
            }
            continue;
        }
        if (!ParseEvent(line, event, fault)) {
            error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
        events.push_back(event);
    }
    // A stable sort keeps file order among events of the same frame. For example, "5 press 0" and
    // then "5 release 0" stay in that order even when they are listed after a frame 6 event.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // The members are assigned only once every line has parsed. The cursor is reset, so a newly
    // parsed script plays from its first event.
    m_events = std::move(events);
    m_width = width;
    m_height = height;
    m_next = 0;
    return true;
}

bool InputScript::Load(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!Parse(text.str(), error)) {
        error = "\"" + path + "\", " + error;
        return false;
    }
    return true;
}

void InputScript::Play(int frame, platform::HeadlessInputDevice& device, WindowChange& window)
{
    // Cleared on each call, so a frame without a resize reports width 0.
    window = WindowChange{};
    // Events of frames already run are past.
    while (m_next < m_events.size() && m_events[m_next].frame < frame)
        ++m_next;
    for (; m_next < m_events.size() && m_events[m_next].frame == frame; ++m_next) {
        const Event& event = m_events[m_next];
        switch (event.kind) {
        case Kind::kMove: {
            float x = event.x, y = event.y;
            ToScreen(x, y);
            device.MoveMouseTo(x, y);
            break;
        }
        case Kind::kPress:
        case Kind::kRelease:
            device.SetButton(event.code, event.kind == Kind::kPress);
            break;
        case Kind::kKeyDown:
        case Kind::kKeyUp:
            device.SetKey(event.code, event.kind == Kind::kKeyDown);
            break;
        // Of several resizes in one frame, the last one wins. Fullscreen requests are counted
        // rather than flagged, so two in a frame show up as 2.
        case Kind::kResize:
            window.width = event.width;
            window.height = event.height;
            break;
        case Kind::kFullscreen:
            ++window.fullscreenSwitches;
            break;
        }
    }
}

void InputScript::ToScreen(float& x, float& y) const
{
    // The screens stand centred on the interface: a point keeps its place
    // from the middle, and the interface is drawn at its scale.
    const GameSettings& settings = GetGameSettings();
    const float scale = InterfaceScale(settings);
    // For a 640 x 480 file on an 800 x 600 interface at scale 2, x 320 becomes (320 + 80) * 2 =
    // 800.
    x = (x + (InterfaceWidth(settings) - m_width) * 0.5f) * scale;
    y = (y + (InterfaceHeight(settings) - m_height) * 0.5f) * scale;
}
