#pragma once
#include "engine/core/component.h"

namespace vt {

/// The questions a fresh install asks: the privacy notice as soon as the save is up (over
/// whatever shows, the first match included, which waits for the answer), then, once the
/// player is on the main menu, whether the game may send notifications. Only the desktop
/// game asks; the simulator and the tests run without them unless they ask for them.
class FirstStartQuestions : public Component {
 public:
  static inline bool ask = false;
  void Update() override;

 private:
  bool privacyAsked_ = false;
  bool notificationsAsked_ = false;
};

}  // namespace vt
