// Linked into every test executable: headless drivers and the source/build folders, set
// before main so a test binary behaves the same under ctest, by hand or in a debugger.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VT_SOURCE_DIR", VT_TEST_SOURCE_DIR, 0);
    setenv("VT_BUILD_DIR", VT_TEST_BUILD_DIR, 0);
  }
} const environment;
}  // namespace
