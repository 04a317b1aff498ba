#include "game/ui/toast.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace vt {

// Built inactive, so it registers when bound rather than when it first wakes.
void Toast::Bind(const Layout& layout) {
  instance = this;
  messageText = layout.Get<Text>("Panel/Message");
}

void Toast::Show(const std::string& text) {
  if (!instance) return;
  instance->messageText->text = text;
  instance->left_ = kSeconds;
  instance->GetNode()->SetActive(true);
}

void Toast::Update() {
  left_ -= Time::unscaledDeltaTime;
  if (left_ <= 0) GetNode()->SetActive(false);
}

void Toast::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace vt
