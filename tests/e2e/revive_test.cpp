// The one revive of a match, through the real app: the game-end event is where the HUD makes
// its offer, so the test stands in for the HUD there (accepting the first offer it may make).
#include <algorithm>
#include <cmath>
#include <vector>

#include "scripted_thumbs.h"
#include "game/scenario/test_levers.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "game/audio/audio_map.h"
#include "game/data/variables.h"
#include "game/results/game_end_menu.h"

namespace vt {
namespace {

// The HUD's rule: an offer only while the match has not dealt with one; accepting sets both flags.
struct ReviveStandIn {
  int gameEnds = 0, offers = 0;
  RoutineEvent<TankGame*, GameMode>::Id id;
  ReviveStandIn() {
    id = TankGame::OnGameEnd.Subscribe([this](TankGame* g, GameMode) -> Routine {
      ++gameEnds;
      if (g->playerTankContainer && g->playerTankContainer->CurrentHealth > 0) co_return;
      if (TestLever::AcceptRevive(*g)) ++offers;
      co_await Wait::NextFrame();
    });
  }
  ~ReviveStandIn() { TankGame::OnGameEnd.Unsubscribe(id); }
};

bool ResultsShown() { return GameEndMenu::instance && GameEndMenu::instance->GetNode()->ActiveInHierarchy(); }

TEST(Revive, ARevivedTankThatDiesAgainEndsTheMatchWithoutASecondOffer) {
  Random::Seed(7);
  test::AppHarness h(std::make_shared<SessionPlayerData>(false));
  ASSERT_TRUE(h.StepUntilPlaying());
  h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300);
  ReviveStandIn hud;
  test::ScriptedThumbs thumbs(h);
  TankGame& g = *TankGame::instance;
  // Some play first, so there is a road of enemies to clear.
  ASSERT_TRUE(h.StepUntil([&] { thumbs.Frame(true); return !g.State().enemies.empty(); }, 60 * 60));
  thumbs.Lift();
  const float wreckX = g.playerTankContainer->GetNode()->Position().x;
  g.playerTankContainer->CurrentHealth = 0;

  // First death: one offer, taken; play goes on with a new tank to the right of the wreck.
  ASSERT_TRUE(h.StepUntil([&] { return TankGame::running && g.State().allLivesUsed && g.playerTankContainer; }, 60 * 5));
  EXPECT_EQ(hud.gameEnds, 1);
  EXPECT_EQ(hud.offers, 1);
  EXPECT_TRUE(g.State().allLivesUsed);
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

  // Second death, with the revive flag still set from the first: the match ends on the results.
  revived.CurrentHealth = 0;
  ASSERT_TRUE(h.StepUntil(ResultsShown, 60 * 10));
  EXPECT_EQ(hud.gameEnds, 2);
  EXPECT_EQ(hud.offers, 1) << "no second offer";
  EXPECT_TRUE(g.State().reviveUsed);
  EXPECT_FALSE(TankGame::running);
  EXPECT_TRUE(GameEndMenu::instance->gameOverDiedContainer->ActiveSelf());
  EXPECT_FALSE(GameEndMenu::instance->gameOverBossDefeatedContainer->ActiveSelf());
  EXPECT_EQ(GameEndMenu::instance->scoreGotten, g.State().score);
}

}  // namespace
}  // namespace vt
