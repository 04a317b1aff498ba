#pragma once
#include <string>

#include "engine/core/event.h"
#include "engine/ui/pointer_target.h"

namespace vt {

class Text;

/// A one-line text field. A press focuses it; while focused the keyboard's text (SDL text
/// input, so layouts and input methods work) goes into it, Backspace removes the last
/// character, and a caret blinks at the end. One field is focused at a time.
class InputField : public PointerTarget {
 public:
  /// Shows the text (and the caret); its node is usually a child of the field.
  Text* textComponent = nullptr;
  /// Shown while the text is empty (null: nothing).
  Text* placeholder = nullptr;
  /// Raised after every edit with the new text; a listener may change it with SetText.
  Event<const std::string&> onValueChanged;

  const std::string& GetText() const { return text_; }
  /// Replaces the text without raising onValueChanged.
  void SetText(std::string text);
  void Focus();
  void Unfocus();
  bool IsFocused() const { return focused_ == this; }

  bool HandlesPress() const override { return true; }
  void OnPointerClick(const PointerEventData& e) override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Show();
  static inline InputField* focused_ = nullptr;
  std::string text_;
};

}  // namespace vt
