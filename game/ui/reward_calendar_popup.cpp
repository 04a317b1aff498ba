/*
 * Shows the week of login rewards and plays the collecting of today's gems. OnEnable fills the
 * seven tiles from the saved day index and the configured amounts, and the button starts
 * RewardRoutine, which animates the gems, grows the checkmark and hides the popup. The animation
 * is display only: the gems are credited in OnDisable, so a player who closes early loses nothing.
 */
#include "game/ui/reward_calendar_popup.h"

#include <string>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/save/player_data_manager.h"
#include "game/ui/animated_currency_controller.h"
#include "game/ui/count_text.h"

namespace vt {

namespace {
constexpr float kCheckmarkGrowSeconds = 0.25f;
}

void RewardCalendarPopup::Bind(const Layout& layout) {
  dailyRewardOkButton = layout.Get<Button>("Panel/Ok Button");
  dayTile_ = layout.Get<Image>("Sprites/Day")->sprite;
  todayTile_ = layout.Get<Image>("Sprites/Today")->sprite;
  for (int i = 0; i < 7; ++i) {
    // The layout counts days from 1, while rewardDays and today count from 0.
    const std::string day = "Panel/Days/Day " + std::to_string(i + 1);
    rewardDays.push_back({layout.Get<Image>(day + "/Checkmark"), layout.Get<Text>(day + "/Amount"),
                          layout.Get<Text>(day + "/Day"), layout.Get<Image>(day)});
  }
  dailyRewardOkButton->onClick.Subscribe([this] {
    // Locked until the next OnEnable, so a second click cannot start the routine twice.
    dailyRewardOkButton->interactable = false;
    StartRoutine(RewardRoutine());
  });
}

void RewardCalendarPopup::OnEnable() {
  dailyRewardOkButton->interactable = true;
  // A negative saved index counts as the first day.
  today = std::max(0, PlayerDataManager::GetDailyBonusIndex());
  const std::vector<int>& amounts = PlayerDataManager::variables().dailyBonusAmounts;
  for (int i = 0; i < static_cast<int>(rewardDays.size()); ++i) {
    RewardDay& d = rewardDays[static_cast<size_t>(i)];
    // A day beyond the configured amounts shows 0 and does not read past the list.
    d.rewardAmount->text = i < static_cast<int>(amounts.size()) ? std::to_string(amounts[static_cast<size_t>(i)]) : "0";
    d.dayText->text = i == today ? Localisation::Get("Today") : Localisation::Get("Day", {{"DAY_NUMBER", std::to_string(i + 1)}});
    // With today at 2, days 1 and 2 are checked; day 3 gets its mark from CheckmarkRoutine.
    d.checkmark->GetNode()->SetActive(i < today);
    // Undoes a scale left behind by a growth that did not finish.
    d.checkmark->GetNode()->SetLocalScale({1, 1, 1});
    d.tile->sprite = i == today ? todayTile_ : dayTile_;
  }
}

Routine RewardCalendarPopup::RewardRoutine() {
  RewardDay& day = rewardDays[static_cast<size_t>(today)];
  const std::vector<int>& amounts = PlayerDataManager::variables().dailyBonusAmounts;
  // Same fallback as in OnEnable, so the animated amount matches the tile.
  const int gems = today < static_cast<int>(amounts.size()) ? amounts[static_cast<size_t>(today)] : 0;
  if (MenuController* menus = MenuController::instance) {
    CountText* counter = menus->topTotalGemsText;
    AnimatedCurrencyController::AnimateGems(gems, menus->ViewportOf(day.tile->GetRectTransform()), menus->TotalGemsPositionViewport(),
                                            1, [counter](int v) {
                                              if (counter) counter->Tick(v);
                                            });
  }
  co_await Wait::Seconds(1);
  co_await CheckmarkRoutine(day.checkmark->GetNode());
  co_await Wait::Seconds(1);
  MenuController::HideMenu<RewardCalendarPopup>();
}

Routine RewardCalendarPopup::CheckmarkRoutine(Node* mark) {
  mark->SetActive(true);
  for (float t = 0; t < kCheckmarkGrowSeconds; t += Time::deltaTime) {
    const float s = t / kCheckmarkGrowSeconds;
    // Halfway through, at 0.125 s, the mark has half its size.
    mark->SetLocalScale({s, s, 1});
    co_await Wait::NextFrame();
  }
  // The loop stops before the scale reaches 1, so the full size is set here.
  mark->SetLocalScale({1, 1, 1});
}

void RewardCalendarPopup::OnDisable() {
  // Closing by any path collects today's gems.
  PlayerDataManager::GetDailyBonusAndSetNext();
  if (MenuController::instance) MenuController::instance->UpdateTopMenu();
}

}  // namespace vt
