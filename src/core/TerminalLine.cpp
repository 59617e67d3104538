#include "core/TerminalLine.h"

namespace terminal {
namespace {

// The stream the updating line shows on; null while none shows.
std::FILE* g_progress = nullptr;

// Wide enough to cover any progress text.
constexpr int kProgressWidth = 48;

} // namespace

void ShowProgress(std::FILE* stream, const std::string& text)
{
    if (!stream)
        return;
    std::fprintf(stream, "\r%-*s", kProgressWidth, text.c_str());
    std::fflush(stream);
    g_progress = stream;
}

void ClearProgress()
{
    if (!g_progress)
        return;
    std::fprintf(g_progress, "\r%-*s\r", kProgressWidth, "");
    std::fflush(g_progress);
    g_progress = nullptr;
}

} // namespace terminal
