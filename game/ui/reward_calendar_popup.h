#pragma once
#include <vector>

#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Image;
class Layout;
class Sprite;
class Text;

/// A day of the reward calendar.
struct RewardDay {
  Image* checkmark = nullptr;  ///< on for days already collected
  Text* rewardAmount = nullptr;
  Text* dayText = nullptr;
  Image* tile = nullptr;
};

/// The daily login reward: seven days with a gem amount each, today marked. Its button flies
/// today's gems into the counter and checks the day off; however it closes, closing collects
/// today's gems and moves the calendar on (once a day, by the player data's clock rules).
class RewardCalendarPopup : public Menu<RewardCalendarPopup> {
 public:
  Button* dailyRewardOkButton = nullptr;
  std::vector<RewardDay> rewardDays;
  int today = 0;

  void Bind(const Layout& layout);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine RewardRoutine();
  Routine CheckmarkRoutine(Node* mark);
  Sprite* dayTile_ = nullptr;
  Sprite* todayTile_ = nullptr;
};

}  // namespace vt
