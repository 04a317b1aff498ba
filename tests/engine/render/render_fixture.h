/*
 * Gives drawing tests an application that renders offscreen, a camera with a known view and a way
 * to read pixels back. SetUp adds the render system, then creates the scene and the camera; a test
 * places its nodes, calls Frame and compares PixelAtWorld with Near. The view is 10 units tall on
 * 720 pixels, so one unit is 72 pixels.
 */
#pragma once
#include <cstdlib>
#include <filesystem>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace vt::test {

/// Where screenshots go for a person to look at: <build>/screenshots, else a temp folder.
inline std::filesystem::path ScreenshotDir() {
  const char* b = std::getenv("VT_BUILD_DIR");
#ifdef VT_TEST_BUILD_DIR
  if (!b || !*b) b = VT_TEST_BUILD_DIR;
#endif
  // An empty variable counts as unset, here and in the compiled-in fallback above.
  std::filesystem::path dir = b && *b ? std::filesystem::path(b) / "screenshots"
                                      : std::filesystem::temp_directory_path() / "vantorra-screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

/// An application drawing into a 1280×720 offscreen surface, with one camera.
class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.AddSystem(&render_);
    app_.GetWorld().CreateScene("Test");
    camNode_ = Node::Create("Camera");
    camera_ = camNode_->AddComponent<Camera>();
    camera_->orthographicSize = 5;
    camera_->backgroundColor = Color::Bytes(20, 20, 20);
  }
  void Frame() { app_.Tick(1.f / 60.f); }
  // Truncates to a whole pixel and shows the last frame drawn, so call Frame after a change and
  // sample away from edges.
  Color PixelAtWorld(Vec2 world) const {
    const Vec3 s = camera_->WorldToScreenPoint(Vec3{world, 0});
    return render_.ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // Compares red, green and blue and ignores alpha.
  static bool Near(Color a, Color b, float tol = 0.08f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
  }
  // A failed ASSERT leaves only this function; the calling test carries on.
  void Save(const char* name) {
    const auto path = ScreenshotDir() / name;
    ASSERT_TRUE(render_.SaveScreenshot(path));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
  }

  Application app_;
  RenderSystem render_{RenderSettings{RenderBackend::Offscreen, 1280, 720}};
  Node* camNode_ = nullptr;
  Camera* camera_ = nullptr;
};

}  // namespace vt::test
