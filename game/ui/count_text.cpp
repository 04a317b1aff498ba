/*
 * Writes a counter into its node's Text and briefly enlarges the node when the value changes.
 */
#include "game/ui/count_text.h"

#include <algorithm>
#include <string>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"

namespace vt {

void CountText::Init(int value, int maximum) {
  value_ = value;
  maximum_ = maximum;
  Show();
}

void CountText::Tick(int tickSize) { Set(value_ + tickSize); }

void CountText::Set(int value) {
  // An unchanged value is skipped only once the Text has been found.
  if (value == value_ && text_) return;
  value_ = value;
  pop_ = 1;
  Show();
}

void CountText::Show() {
  if (!text_) text_ = GetNode()->GetComponent<Text>();
  if (!text_) return;
  text_->text = std::to_string(value_);
  if (maximum_ > 0) text_->text += "/" + std::to_string(maximum_);
}

void CountText::Update() {
  if (pop_ <= 0) return;
  // The pop fades in 1/8 second of unscaled time, also while the game is paused; scale runs from
  // 1.15 to exactly 1.
  pop_ = std::max(0.f, pop_ - Time::unscaledDeltaTime * 8);
  const float s = 1 + 0.15f * pop_;
  GetNode()->SetLocalScale({s, s, 1});
}

}  // namespace vt
