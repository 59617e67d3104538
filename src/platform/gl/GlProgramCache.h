#pragma once

#include <deque>
#include <string>

#include "platform/gl/GlProgram.h"

namespace platform {

// The programs made so far, one for each set of fragment states a draw
// asked for (a scene asks for a handful), made on first use and kept until
// the context goes.
class GlProgramCache {
  public:
    struct Program {
        GlFragmentKey key;
        unsigned name = 0;
        GlProgramSlots slots;
    };

    // The program for the key; null, with the compiler's words in *error,
    // when it cannot be made.
    const Program* Find(const GlFragmentKey& key, std::string* error);
    // Deletes every program; the context must still stand.
    void Clear();

  private:
    // Few enough to look through; a deque keeps the programs handed out
    // where they are as more are made.
    std::deque<Program> m_programs;
};

} // namespace platform
