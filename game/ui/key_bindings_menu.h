#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
class Text;

/// The driving keys: a row per action with its keys by name. Pressing a row waits for the
/// next key, which replaces the action's first key; Esc gives up waiting.
class KeyBindingsMenu : public Menu<KeyBindingsMenu> {
 public:
  struct Row {
    std::string action;
    Button* button = nullptr;
    Text* keys = nullptr;
  };
  std::vector<Row> rows;

  /// One row per child of "Panel/Rows", named by its action.
  void Bind(const Layout& layout);
  /// The action waiting for its key ("" when none).
  const std::string& Capturing() const { return capturing_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void StartCapture(const std::string& action);
  void EndCapture();
  void ShowKeys();
  std::string capturing_;
  int64_t captureFrame_ = 0;
};

}  // namespace vt
