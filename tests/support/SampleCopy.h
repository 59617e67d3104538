#pragma once

#include "support/ScratchFolder.h"

// A scratch copy of the tracked sample data, saves left out, for a test that
// plays the sample game: the run writes its log, saves and scores into the
// copy, never into the source tree, and every test starts on an empty
// profile list.
class SampleCopy : public ScratchFolder {
  public:
    SampleCopy();
};
