#pragma once
#include "engine/core/component.h"

namespace vt {

class Text;

/// A counter shown by the Text on its node: "value" or "value/maximum". Flying currency ticks it
/// up as each piece lands, so it only ever shows what has arrived.
class CountText : public Component {
 public:
  /// Shows `value` (and `/maximum` when the maximum is above 0) at once.
  void Init(int value, int maximum);
  /// Counts on by `tickSize` (down when negative), with a short pop of the counter.
  void Tick(int tickSize);
  /// Shows `value`, with the same pop when it changed.
  void Set(int value);
  int Value() const { return value_; }
  int Maximum() const { return maximum_; }

  void Update() override;

 private:
  void Show();
  Text* text_ = nullptr;
  int value_ = 0;
  int maximum_ = 0;
  float pop_ = 0;
};

}  // namespace vt
