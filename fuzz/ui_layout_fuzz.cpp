// Any text as a screen's layout file: the builder either builds the tree or refuses the file
// with its LayoutError, never crashes or throws anything else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace {
struct Screen {
  vt::Application app;
  vt::UISystem ui;
  vt::Node* canvas = nullptr;
  Screen() {
    vt::Log::SetEnabled(false);
    app.AddSystem(&ui);
    app.GetWorld().CreateScene("Fuzz");
    canvas = vt::Node::Create("Canvas");
    canvas->AddComponent<vt::RectTransform>();
    canvas->AddComponent<vt::Canvas>();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Screen screen;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    vt::Layout layout = vt::Layout::BuildFromText("fuzz.json", text, screen.canvas);
    screen.app.GetWorld().DestroyImmediate(layout.Root());
  } catch (const vt::LayoutError&) {
  }
  return 0;
}
