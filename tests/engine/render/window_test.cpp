/*
 * Runs the windowed backend on synthetic SDL events and checks how a window is fitted to a
 * display. Events are pushed into the SDL queue and take effect in the next tick, where they reach
 * the input state, the fullscreen switch and the quit request. The fitting test passes plain
 * rectangles to a static function and needs no window.
 */
#include <SDL.h>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "render_fixture.h"

namespace vt {
namespace {

// The desktop path, on SDL's offscreen video driver: a real (invisible) window, its events
// pumped into Input, closing it quits, F11 switches fullscreen.
TEST(WindowBackend, OpensPumpsEventsAndQuitsOnClose) {
  // Must come before the render system is built, since SDL reads the variable when video starts. A
  // driver already named in the environment is kept.
  if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application app;
  RenderSystem render({RenderBackend::Window, 640, 360, "Vantorra test", false, false});
  // When no window could be opened, the backend reports another kind and the test is skipped, not
  // failed.
  if (render.Backend() != RenderBackend::Window) GTEST_SKIP() << "no video driver here";
  InputSystem input(true);
  app.AddSystem(&input);
  app.AddSystem(&render);
  app.GetWorld().CreateScene("Test");
  Node::Create("Camera")->AddComponent<Camera>()->backgroundColor = Color(1, 0, 0);
  // Input state is static and outlives the application, so it is cleared here and again at the end
  // to keep key presses from leaking between tests.
  Input::Reset();

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_SPACE;
  key.key.windowID = SDL_GetWindowID(render.Window());
  SDL_PushEvent(&key);
  app.Tick(1.f / 60);
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));

  key.key.keysym.scancode = SDL_SCANCODE_F11;
  SDL_PushEvent(&key);
  app.Tick(1.f / 60);
  EXPECT_TRUE(render.Fullscreen());
  render.SetFullscreen(false);
  EXPECT_FALSE(render.Fullscreen());

  const auto path = test::ScreenshotDir() / "window.png";
  ASSERT_TRUE(render.SaveScreenshot(path));
  EXPECT_GT(std::filesystem::file_size(path), 50u);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  app.Tick(1.f / 60);
  EXPECT_TRUE(app.QuitRequested());
  Input::Reset();
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

TEST(WindowFit, TheWindowFitsTheDisplayItOpensOnKeepingItsShape) {
  struct Case {
    const char* display;
    WindowPlacement usable;
  } cases[] = {
      {"1024x768", {0, 0, 1024, 768}},
      {"1024x768 under a top panel", {0, 28, 1024, 740}},
      {"800x600 on a second screen", {1920, 0, 800, 600}},
      {"1920x1080", {0, 0, 1920, 1040}},
  };
  for (const Case& c : cases) {
    // The first three displays are too small for 1280 × 720. At 1024 wide, the same shape is at
    // most 576 tall, so width is the limit there.
    const WindowPlacement p = RenderSystem::FitWindow(1280, 720, c.usable);
    EXPECT_GE(p.x, c.usable.x) << c.display;
    EXPECT_GE(p.y, c.usable.y) << c.display;
    // The origin counts: on the second screen the window has to lie between x 1920 and 2720.
    EXPECT_LE(p.x + p.width, c.usable.x + c.usable.width) << c.display;
    EXPECT_LE(p.y + p.height, c.usable.y + c.usable.height) << c.display;
    EXPECT_NEAR(static_cast<float>(p.width) / static_cast<float>(p.height), 16.f / 9.f, 0.01f) << c.display;
    EXPECT_LE(p.width, 1280) << c.display << ": never bigger than asked";
  }
  EXPECT_EQ(RenderSystem::FitWindow(1280, 720, {0, 0, 1920, 1040}).width, 1280) << "a big display keeps the size";
}

}  // namespace
}  // namespace vt
