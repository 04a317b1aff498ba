// The one revive of a match, through the real app: the enemies' shells destroy the player's
// tank, the HUD makes its offer and the player answers it on the popup's buttons.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "scripted_thumbs.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/audio/audio_map.h"
#include "game/data/variables.h"
#include "game/results/game_end_menu.h"
#include "game/save/player_data_manager.h"
#include "game/services/services.h"
#include "game/ui/menu_controller.h"
#include "game/ui/shop_menu.h"
#include "game/ui/revive_popup.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace vt {
namespace {

using test::AppHarness;

bool ResultsShown() { return GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveInHierarchy(); }

std::string SecondsShown(AppHarness& h) {
  Node* n = h.Find("Revive Popup");
  n = n ? n->Find("Panel/Seconds") : nullptr;
  return n ? n->GetComponent<Text>()->text : "<none>";
}

float HudAlpha(AppHarness& h) { return h.Find("Game Menu")->GetComponent<CanvasGroup>()->alpha; }

// A returning player presses Play; the scripted thumbs drive until there are enemies to meet.
struct Match {
  explicit Match(int seed = 7) : h((Random::Seed(seed), std::make_shared<SessionPlayerData>(true))), thumbs(h) {
    EXPECT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));
    EXPECT_TRUE(h.ClickButton("Play Button"));
    EXPECT_TRUE(h.PlayFromGarage());
    EXPECT_TRUE(h.StepUntilPlaying());
    EXPECT_TRUE(h.StepUntil([&] { return !LoadingScreen::IsLoading(); }, 300));
    game = TankGame::instance;
    EXPECT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return !game->State().enemies.empty(); }, 60 * 60));
  }
  // One hit from anything ends the tank; it drives on into the enemies' fire, holding its own,
  // until a shell lands. True once the tank is destroyed.
  bool DieToShells() {
    thumbs.Lift();
    TestLever::SetPlayerHealth(*game, 1);
    h.PressButton("Right Button", 4);
    const bool died = h.StepUntil([&] { return !game->playerTankContainer || game->playerTankContainer->CurrentHealth <= 0; }, 60 * 60);
    h.ReleaseButton("Right Button", 4);
    if (!died && game->playerTankContainer)
      ADD_FAILURE() << "health " << game->playerTankContainer->CurrentHealth << " enemies " << game->State().enemies.size()
                    << " x " << game->playerTankContainer->GetNode()->Position().x << " t " << Time::time;
    return died;
  }
  bool OfferShown() { return h.StepUntil([&] { return h.IsActive("Revive Popup"); }, 60 * 3); }
  AppHarness h;
  test::ScriptedThumbs thumbs;
  TankGame* game = nullptr;
};

TEST(Revive, AGemReviveChargesTheGemsAndPlayGoesOnAndASecondDeathEndsOnTheResultsWithoutAnOffer) {
  Match m;
  AppHarness& h = m.h;
  TankGame& g = *m.game;
  const int cost = Variables::instance().reviveCost;
  PlayerDataManager::AddGems(cost + 3 - PlayerDataManager::GetGems());
  ASSERT_TRUE(m.DieToShells());
  const float wreckX = g.playerTankContainer->GetNode()->Position().x;

  // The offer: the HUD steps aside, the full seconds show, the price is the configured one,
  // and with no video to watch on this machine the video button is not there.
  ASSERT_TRUE(m.OfferShown());
  EXPECT_FALSE(TankGame::running);
  EXPECT_EQ(HudAlpha(h), 0.f);
  EXPECT_EQ(SecondsShown(h), std::to_string(static_cast<int>(Variables::instance().reviveTime)));
  EXPECT_EQ(h.Find("Gem Revive Button")->Find("Price")->GetComponent<Text>()->text, std::to_string(cost));
  EXPECT_FALSE(h.IsActive("Video Revive Button"));
  h.Step(30);
  ASSERT_TRUE(h.ClickButton("Gem Revive Button"));

  // Paid for: play goes on with a new tank to the right of the wreck, the road cleared.
  ASSERT_TRUE(h.StepUntil([&] { return TankGame::running && g.playerTankContainer && g.playerTankContainer->CurrentHealth > 0; }, 60 * 3));
  EXPECT_EQ(PlayerDataManager::GetGems(), 3);
  EXPECT_TRUE(g.State().reviveUsed);
  EXPECT_TRUE(g.State().allLivesUsed);
  EXPECT_FALSE(h.IsActive("Revive Popup"));
  EXPECT_EQ(HudAlpha(h), 1.f);
  EXPECT_FALSE(ResultsShown());
  EXPECT_TRUE(g.State().enemies.empty()) << "the road is cleared for the revived tank";
  TankContainer& revived = *g.playerTankContainer;
  // The revive is heard once.
  const auto* reviveSet = AudioMap::instance ? AudioMap::instance->GetSet("revive") : nullptr;
  ASSERT_TRUE(reviveSet && !reviveSet->empty());
  std::vector<AudioSource*> sources;
  g.GetNode()->GetComponentsInChildren(sources, false);
  const auto reviveSounds = std::count_if(sources.begin(), sources.end(), [&](AudioSource* s) {
    return s->clip == reviveSet->front().audioClip && s->IsPlaying();
  });
  EXPECT_EQ(reviveSounds, 1);
  EXPECT_NEAR(revived.GetNode()->Position().x, wreckX + 5, 1.5f);
  const float full = revived.GetStats().health;
  const float restore = Variables::instance().reviveHealthRestore;
  EXPECT_LT(revived.CurrentHealth, full * restore * 0.5f) << "it starts nearly empty";
  h.Step(75);
  EXPECT_NEAR(revived.CurrentHealth, full * restore, full * 0.02f) << "and refills within a second";

  // Second death: no offer, the results after a moment.
  ASSERT_TRUE(h.StepUntil([&] { m.thumbs.Frame(true); return !g.State().enemies.empty(); }, 60 * 60));
  ASSERT_TRUE(m.DieToShells());
  bool offered = false;
  ASSERT_TRUE(h.StepUntil([&] { offered = offered || h.IsActive("Revive Popup"); return ResultsShown(); }, 60 * 10));
  EXPECT_FALSE(offered) << "no second offer";
  EXPECT_EQ(PlayerDataManager::GetGems(), 3);
  EXPECT_FALSE(TankGame::running);
  EXPECT_TRUE(GameEndMenu::instance->gameOverDiedContainer->ActiveSelf());
  EXPECT_FALSE(GameEndMenu::instance->gameOverBossDefeatedContainer->ActiveSelf());
  EXPECT_EQ(GameEndMenu::instance->scoreGotten, g.State().score);
}

TEST(Revive, DecliningEndsTheMatchAtOnce) {
  for (const bool backKey : {false, true}) {
    SCOPED_TRACE(backKey ? "the back key" : "the no-thanks button");
    Match m;
    const int gems = PlayerDataManager::GetGems();
    ASSERT_TRUE(m.DieToShells());
    ASSERT_TRUE(m.OfferShown());
    if (backKey) {
      Input::InjectKey(Key::Escape, true);
      m.h.Step();
      Input::InjectKey(Key::Escape, false);
    } else {
      ASSERT_TRUE(m.h.ClickButton("No Thanks Button"));
    }
    // Well within the first second of the countdown.
    ASSERT_TRUE(m.h.StepUntil(ResultsShown, 20));
    EXPECT_FALSE(m.h.IsActive("Revive Popup"));
    EXPECT_FALSE(m.game->State().reviveUsed);
    EXPECT_EQ(PlayerDataManager::GetGems(), gems);
    EXPECT_TRUE(GameEndMenu::instance->gameOverDiedContainer->ActiveSelf());
  }
}

TEST(Revive, TooFewGemsHoldsTheCountdownAndLeftAloneItRunsOutToTheResults) {
  Match m;
  AppHarness& h = m.h;
  PlayerDataManager::AddGems(-PlayerDataManager::GetGems());
  ASSERT_TRUE(m.DieToShells());
  ASSERT_TRUE(m.OfferShown());
  const std::string full = SecondsShown(h);
  ASSERT_TRUE(h.ClickButton("Gem Revive Button"));
  h.Step(2);
  // The out-of-currency popup over the offer; the seconds wait while it is open.
  OutOfCurrencyPopup* shortOf = MenuController::GetMenu<OutOfCurrencyPopup>();
  ASSERT_NE(shortOf, nullptr);
  ASSERT_TRUE(shortOf->GetNode()->ActiveInHierarchy());
  EXPECT_TRUE(h.IsActive("Revive Popup"));
  h.Step(60 * 7);
  EXPECT_TRUE(h.IsActive("Revive Popup"));
  EXPECT_EQ(SecondsShown(h), full);
  Input::InjectTap(shortOf->okButton->GetNode()->GetComponent<RectTransform>()->ScreenRect().Center());
  h.Step(2);
  ASSERT_FALSE(shortOf->GetNode()->ActiveInHierarchy());
  // Its OK leads on to the shop; backing out of it returns to the offer.
  for (int i = 0; i < 3 && MenuController::VisibleMenus().back().menu != MenuController::GetMenu<RevivePopup>(); ++i) {
    Input::InjectKey(Key::Escape, true);
    h.Step();
    Input::InjectKey(Key::Escape, false);
    h.Step();
  }

  // Then it counts down once a second, blinking near the end, and closes by itself.
  std::vector<std::string> shown;
  bool blinked = false;
  ASSERT_TRUE(h.StepUntil([&] {
    if (h.IsActive("Revive Popup")) {
      if (shown.empty() || shown.back() != SecondsShown(h)) shown.push_back(SecondsShown(h));
      blinked = blinked || !h.Find("Revive Popup")->Find("Panel/Seconds")->ActiveSelf();
    }
    return ResultsShown();
  }, 60 * 10));
  const int seconds = static_cast<int>(Variables::instance().reviveTime);
  std::vector<std::string> expected;
  for (int s = seconds; s >= 0; --s) expected.push_back(std::to_string(s));
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(blinked);
  EXPECT_FALSE(m.game->State().reviveUsed);
  EXPECT_EQ(PlayerDataManager::GetGems(), 0);
}

// A front end whose ads layer has a video ready and watched to the end; the rest is the app's.
class VideoReady : public FrontEndService {
 public:
  explicit VideoReady(FrontEndService& app) : app_(app) {}
  bool MenuControllerExists() override { return app_.MenuControllerExists(); }
  bool IsMainMenuOrGarageVisible() override { return app_.IsMainMenuOrGarageVisible(); }
  void OpenOutOfCurrencyPopup(CurrencyType c) override { app_.OpenOutOfCurrencyPopup(c); }
  void OpenWhatsNewPopup() override { app_.OpenWhatsNewPopup(); }
  void LoadMenu() override { app_.LoadMenu(); }
  bool IsLoading() override { return app_.IsLoading(); }
  void AddLoadingProgress(float share) override { app_.AddLoadingProgress(share); }
  void SetSoundOn(bool on) override { app_.SetSoundOn(on); }
  bool IsRewardedVideoAvailable(std::string_view) override { return true; }
  void ShowRewardedVideo(std::string_view placement, std::function<void(bool)> done) override {
    placements.insert(std::string(placement));
    done(true);
  }
  bool IsFacebookConnected() override { return app_.IsFacebookConnected(); }
  void FetchCountryCode(std::function<void(bool, std::string)> done) override { app_.FetchCountryCode(std::move(done)); }
  std::string Term(std::string_view key) override { return app_.Term(key); }
  std::set<std::string> placements;

 private:
  FrontEndService& app_;
};

TEST(Revive, AWatchedVideoRevivesWithoutGems) {
  Match m;
  FrontEndService& app = Services::FrontEnd();
  VideoReady ads(app);
  Services::SetFrontEnd(&ads);
  struct Restore {
    FrontEndService& app;
    ~Restore() { Services::SetFrontEnd(&app); }
  } restore{app};
  const int gems = PlayerDataManager::GetGems();
  ASSERT_TRUE(m.DieToShells());
  ASSERT_TRUE(m.OfferShown());
  ASSERT_TRUE(m.h.IsActive("Video Revive Button"));
  ASSERT_TRUE(m.h.ClickButton("Video Revive Button"));
  ASSERT_TRUE(m.h.StepUntil([&] { return TankGame::running && m.game->playerTankContainer && m.game->playerTankContainer->CurrentHealth > 0; }, 60 * 3));
  EXPECT_EQ(ads.placements, std::set<std::string>{"revive"});
  EXPECT_TRUE(m.game->State().reviveUsed);
  EXPECT_EQ(PlayerDataManager::GetGems(), gems);
}

}  // namespace
}  // namespace vt
