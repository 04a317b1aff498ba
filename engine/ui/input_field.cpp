/*
 * Edits a line of text from the keyboard while it holds the one focus shared by all fields. A
 * click takes the focus, Update applies typed text and Backspace, and Show brings the placeholder,
 * text and caret up to date.
 */
#include "engine/ui/input_field.h"

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"

namespace vt {

namespace {
// Removes the last UTF-8 code point (its continuation bytes are 10xxxxxx).
void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}
}  // namespace

void InputField::SetText(std::string text) {
  text_ = std::move(text);
  Show();
}

void InputField::Focus() {
  // The old field goes first, as its Unfocus turns text input off.
  if (focused_ && focused_ != this) focused_->Unfocus();
  focused_ = this;
  Input::SetTextInputActive(true);
  Show();
}

void InputField::Unfocus() {
  // Disabling or destroying an unfocused field must not take the focus from another.
  if (focused_ != this) return;
  focused_ = nullptr;
  Input::SetTextInputActive(false);
  Show();
}

void InputField::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) Focus();
}

void InputField::Update() {
  if (!IsFocused()) return;
  std::string edited = text_;
  edited += Input::TextTyped();
  if (Input::GetKeyDown(Key::Backspace)) PopCodePoint(edited);
  // A letter typed and erased in the same frame raises no event.
  if (edited != text_) {
    text_ = std::move(edited);
    onValueChanged.Invoke(text_);
  }
  Show();
}

void InputField::Show() {
  if (placeholder) placeholder->GetNode()->SetActive(text_.empty() && !IsFocused());
  if (!textComponent) return;
  // A steady caret: a blinking one would shift a centred text on every blink.
  textComponent->richText = false;
  textComponent->text = IsFocused() ? text_ + "|" : text_;
}

void InputField::OnDisable() { Unfocus(); }

void InputField::OnDestroy() { Unfocus(); }

}  // namespace vt
