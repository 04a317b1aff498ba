#pragma once

namespace vt {

class PlayerDataManager {
 public:
  static bool BeenInAppBefore() { return beenInAppBefore_; }
  static void SetBeenInAppBefore(bool v) { beenInAppBefore_ = v; }

 private:
  static inline bool beenInAppBefore_ = false;
};

}  // namespace vt
