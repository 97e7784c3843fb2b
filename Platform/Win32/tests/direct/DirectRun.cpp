// Compiled into the test programs that read the source tree and draw
// through the desktop libraries, so that running one directly (a developer
// starting the program, a debugger) sets up what ctest's entry sets: the
// source tree the tests read fixtures and reference images from
// (QUELIX_TEST_DATA), and the leak checker's suppressions for the memory
// the desktop libraries keep for the life of the process (the file ctest
// names in LSAN_OPTIONS). The platform and its screen come from
// CT_Win32TestApp. Whatever the caller's environment sets wins.
#include <cstdlib>

// Read by the leak checker as it starts; LSAN_OPTIONS comes after it. The
// tree builds with hidden symbols: the sanitizer library sees the
// program's own answer only when it is exported.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options();

extern "C" const char* __lsan_default_options()
{
  return "suppressions=" QUELIX_LSAN_SUPPRESSIONS;
}

namespace
{
struct st_SourceTree
{
  st_SourceTree() { setenv("QUELIX_TEST_DATA", QUELIX_SOURCE_TREE, 0); }
} so_SourceTree;
}  // namespace
