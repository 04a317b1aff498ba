#pragma once
#include "engine/core/routine.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
class TankGame;
class Text;

/// The offer a dead player gets once a match: continue for gems or for a rewarded video, while
/// the seconds run down. Answering, declining or letting it run out all close it, and closing
/// it by any path marks the match's offer as dealt with.
class RevivePopup : public Menu<RevivePopup> {
 public:
  Button* reviveCoinsButton = nullptr;  ///< the paid revive (gems)
  Text* reviveCoinsText = nullptr;      ///< its price
  Button* reviveAdsButton = nullptr;    ///< revive for a rewarded video
  Button* reviveBackButton = nullptr;   ///< decline
  Text* reviveSecondsText = nullptr;

  void Bind(const Layout& layout);
  void OnEnable() override;
  void OnDisable() override;

  /// The offer with its countdown, run inside the match's game end; returns once the popup
  /// is gone (answered, declined or run out). Nothing when the match's offer was dealt with.
  Routine RunCountdown(TankGame* game);

  void ReviveWithGems();
  void ReviveWithVideo();

 private:
  /// Something opened over the offer (the shop, the out-of-currency notice): the player is
  /// busy buying gems.
  bool Covered() const;
  Routine OneSecond(float& time, float reviveTime);
  void Blink(float remaining, float dt);
  Routine GrantAfterVideo();
  TankGame* game_ = nullptr;
  bool blinkOn_ = false;
  float blinkTimer_ = 0;
};

}  // namespace vt
