#pragma once
#include <string>

#include "engine/core/component.h"

namespace vt {

class Layout;
class Text;

/// A short line over every screen that goes by itself (where a shared file was saved).
class Toast : public Component {
 public:
  static inline Toast* instance = nullptr;
  static constexpr float kSeconds = 4.f;
  Text* messageText = nullptr;

  void Bind(const Layout& layout);
  /// Shows the text for a few seconds of real time (a paused match still shows it go).
  static void Show(const std::string& text);

  void Awake() override { instance = this; }
  void Update() override;
  void OnDestroy() override;

 private:
  float left_ = 0;
};

}  // namespace vt
