/*
 * Runs a whole application without a window, so UI tests can inject pointer input, advance frames
 * and read back pixels. SetUp registers the input, UI and render systems, then makes a scene and a
 * canvas; tests add panels to it and call Frame to have layout, input and drawing take effect.
 */
#pragma once
#include <cstdlib>
#include <filesystem>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace vt::test {

/// An application with input, UI and an offscreen 1280×720 surface; one canvas.
class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Input state is static, so it is cleared on both sides of a test to keep a held pointer from
    // leaking into the next.
    Input::Reset();
    app_.AddSystem(&input_);
    app_.AddSystem(&ui_);
    app_.AddSystem(&render_);
    app_.GetWorld().CreateScene("Test");
    canvas_ = MakeCanvas("Canvas", 0);
  }
  void TearDown() override { Input::Reset(); }

  Canvas* MakeCanvas(const char* name, int order) {
    Node* n = Node::Create(name);
    n->AddComponent<RectTransform>();
    auto* c = n->AddComponent<Canvas>();
    c->sortingOrder = order;
    return c;
  }
  /// A coloured panel of `size` at `pos` from the centre of the parent.
  static RectTransform* Panel(Node* parent, const char* name, Vec2 pos, Vec2 size, Color color = Color::White()) {
    Node* n = parent->CreateChild(name);
    auto* rt = n->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    n->AddComponent<Image>()->color = color;
    return rt;
  }
  /// Canvas units from the centre → screen pixels (the canvas is 1:1 at 1280×720).
  static Vec2 Screen(Vec2 fromCentre) { return Vec2{640, 360} + fromCentre; }
  void Frame() { app_.Tick(1.f / 60.f); }
  void Tap(Vec2 screen) {
    Input::InjectTap(screen);
    Frame();
  }
  // Uses VT_BUILD_DIR if set and not empty, then the compiled-in directory if there is one, else
  // the system's temporary directory. The folder is created on demand.
  static std::filesystem::path ShotDir() {
  const char* b = std::getenv("VT_BUILD_DIR");
#ifdef VT_TEST_BUILD_DIR
  if (!b || !*b) b = VT_TEST_BUILD_DIR;
#endif
  std::filesystem::path dir = b && *b ? std::filesystem::path(b) / "screenshots"
                                      : std::filesystem::temp_directory_path() / "vantorra-screenshots";
    std::filesystem::create_directories(dir);
    return dir;
  }

  // Members are destroyed in reverse order, so the application outlives its systems, and render_
  // must stay above ui_, which holds its address.
  Application app_;
  InputSystem input_{false};
  RenderSystem render_{RenderSettings{RenderBackend::Offscreen, 1280, 720}};
  UISystem ui_{&render_};
  Canvas* canvas_ = nullptr;
};

}  // namespace vt::test
