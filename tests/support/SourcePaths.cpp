/*
 * Returns the paths baked in by build macros; Fixtures appends tests/fixtures by literal
 * concatenation.
 */
#include "support/SourcePaths.h"

namespace test_paths {

const char* SourceTree() { return RS_SOURCE_TREE; }

const char* Fixtures() { return RS_SOURCE_TREE "/tests/fixtures"; }

const char* GameProgram() { return RS_GAME_FILE; }

const char* LauncherProgram() { return RS_LAUNCHER_FILE; }

} // namespace test_paths
