#pragma once

#include <cstdio>
#include <string>

// The terminal's one updating line (a race's progress, rewritten in place)
// under the lines the game prints: a line printed while it shows clears it
// first, so that each printed line stands on a line of its own and the
// progress comes back under it at its next update.
namespace terminal {

// Rewrites the updating line on the stream.
void ShowProgress(std::FILE* stream, const std::string& text);
// Blanks the updating line, when one shows, and puts the cursor at its
// start: call it before printing a line.
void ClearProgress();

} // namespace terminal
