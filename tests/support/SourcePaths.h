#pragma once

// The source tree's folders that the tests read and the programs they run,
// as this build was configured. Only SourcePaths.cpp is compiled with them:
// a test's object does not change with the folder a clone is in, so a clone
// elsewhere reuses what an earlier build compiled.
namespace test_paths {
const char* SourceTree();
const char* Fixtures();
const char* GameProgram();
const char* LauncherProgram();
} // namespace test_paths

#define RS_SOURCE_DIR test_paths::SourceTree()
#define RS_FIXTURES_DIR test_paths::Fixtures()
#define RS_GAME_PROGRAM test_paths::GameProgram()
#define RS_LAUNCHER_PROGRAM test_paths::LauncherProgram()
