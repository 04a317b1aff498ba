/*
 * Adds the arena's cards, timer, name plates and surrender button to the game menu and keeps them
 * in step with the match. Create builds the layout and collects the widgets; Awake subscribes to
 * the intro and sudden-death events, whose handlers run as routines. ShowForMode resets everything
 * for the current mode and sets twoVsTwo_, which FillCards and Update then use to choose cards.
 * While Intro runs, introRunning_ holds Update back, so the clock and surrender button start only
 * after the names have flown.
 */
#include "game/ui/arena_hud.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/math/ease.h"
#include "engine/platform/http_client.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/match/arena_config.h"
#include "game/match/arena_match.h"
#include "game/match/tank_game.h"
#include "game/ui/profile_picture.h"
#include "game/vehicles/art.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle.h"

namespace vt {

namespace {
// The 1v1 cards have a health bar and no rating, the 2v2 cards the reverse. The absent part stays
// null, and FillCards tests for that.
ArenaPlayerHUD BindCard(const Layout& layout, const std::string& path, bool rating, bool health) {
  ArenaPlayerHUD c;
  c.nameText = layout.Get<Text>(path + "/Name/Text");
  c.ratingText = rating ? layout.Get<Text>(path + "/Rating/Text") : nullptr;
  c.profilePicture = layout.Get<Image>(path + "/Profile Frame/Profile");
  c.flag = layout.Get<Image>(path + "/Flag");
  c.rank = layout.Get<Image>(path + "/Rank");
  c.killedIcon = layout.Find(path + "/Killed");
  c.health = health ? layout.Get<Image>(path + "/Health/Fill") : nullptr;
  return c;
}

void ShowPicture(Image* image, Sprite* sprite) {
  if (!image) return;
  image->sprite = sprite;
  // Without a sprite the whole node is hidden, so no blank image is drawn.
  image->GetNode()->SetActive(sprite != nullptr);
}

const Color kTimerRed = Color::Bytes(255, 74, 58);
}  // namespace

ArenaHud* ArenaHud::Create(const Layout& gameMenu) {
  const Layout layout = Layout::Build("arena_hud", gameMenu.Root());
  auto* hud = layout.Root()->AddComponent<ArenaHud>();
  hud->arenaContainer = layout.Get<CanvasGroup>("Cards");
  hud->hideDuringArenaMultiplayer = layout.Find("Cards/Cards 1v1");
  hud->arenaMultiplayerContainer = layout.Find("Cards/Cards 2v2");
  hud->arenaPlayerHUDs = {BindCard(layout, "Cards/Cards 1v1/Player Card", false, true),
                          BindCard(layout, "Cards/Cards 1v1/Opponent Card", false, true)};
  // The order matters: FillCards pairs card j with row j of the match.
  for (const char* card : {"Player Card", "Ally Card", "Opponent Card 1", "Opponent Card 2"})
    hud->arenaMultiplayerHUDs.push_back(BindCard(layout, std::string("Cards/Cards 2v2/") + card, true, false));
  hud->arenaTimeText = layout.Get<Text>("Cards/Timer/Text");
  hud->suddenDeathText = layout.Get<RectTransform>("Sudden Death");
  hud->arenaSurrenderButton = layout.Get<Button>("Surrender Button");
  hud->arenaAllyNames = {layout.Get<Text>("Names/Ally Name 1/Text"), layout.Get<Text>("Names/Ally Name 2/Text")};
  hud->arenaOpponentNames = {layout.Get<Text>("Names/Opponent Name 1/Text"), layout.Get<Text>("Names/Opponent Name 2/Text")};
  // These belong to the ordinary game and are shown again when the mode is not an arena one.
  for (const char* part : {"Match Info/Score", "Match Info/Stage Progress", "Match Info/Coins", "Match Info/Pause Button"})
    hud->hideInArena.push_back(gameMenu.Find(part));
  // The driving controls: hidden during the intro and again once the player's tank is down.
  for (const char* part : {"Left Button", "Right Button", "Fire Button", "Booster Button", "Match Info/Reload"})
    hud->otherThanBossContainer.push_back(gameMenu.Find(part));
  Ref<ArenaHud> self(hud);
  hud->arenaSurrenderButton->onClick.Subscribe([self] {
    if (self) self->Surrender();
  });
  return hud;
}

std::string ArenaHud::ShownName(const std::string& name, bool twoVsTwo) {
  // Eleven characters still fit whole; longer names keep nine and gain dots, so "Commander Joe"
  // becomes "Commander...". The 2v2 cards take the name as it is.
  if (twoVsTwo || name.size() <= 11) return name;
  return name.substr(0, 9) + "...";
}

Sprite* ArenaHud::ProfileOf(const ArenaPlayerHUD& card) const {
  // A hidden picture counts as none, so its old sprite is not handed out.
  return card.profilePicture && card.profilePicture->GetNode()->ActiveSelf() ? card.profilePicture->sprite : nullptr;
}

void ArenaHud::Awake() {
  instance = this;
  Ref<ArenaHud> self(this);
  introSubscription_ = TankGame::OnArenaIntro.Subscribe([self](TankGame* game) -> Routine {
    // If the HUD has gone, the event gets an empty routine in place of the intro.
    return self ? self->Intro(game) : Routine();
  });
  suddenDeathSubscription_ = ArenaMatch::OnSuddenDeath.Subscribe([self](TankGame* game) -> Routine {
    return self ? self->SuddenDeath(game) : Routine();
  });
}

void ArenaHud::OnDestroy() {
  // The events are static and outlive this HUD, so its handlers have to be removed by hand.
  TankGame::OnArenaIntro.Unsubscribe(introSubscription_);
  ArenaMatch::OnSuddenDeath.Unsubscribe(suddenDeathSubscription_);
  if (instance == this) instance = nullptr;
}

void ArenaHud::OnEnable() { ShowForMode(TankGame::instance); }

void ArenaHud::SetShown(const std::vector<Node*>& nodes, bool shown) {
  for (Node* n : nodes)
    if (n) n->SetActive(shown);
}

// The game menu is shown at the start of every match: the arena's parts come with an arena
// mode and go otherwise.
void ArenaHud::ShowForMode(TankGame* game) {
  const bool arena = game && game->IsArenaMode();
  // Must be set before the containers below are switched, and before FillCards picks its set of
  // cards.
  twoVsTwo_ = arena && game->Mode() == GameMode::Arena2v2;
  SetShown(hideInArena, !arena);
  arenaContainer->GetNode()->SetActive(arena);
  hideDuringArenaMultiplayer->SetActive(arena && !twoVsTwo_);
  arenaMultiplayerContainer->SetActive(twoVsTwo_);
  for (auto& card : arenaMultiplayerHUDs) card.killedIcon->SetActive(false);
  for (auto& card : arenaPlayerHUDs) card.killedIcon->SetActive(false);
  arenaSurrenderButton->GetNode()->SetActive(false);
  suddenDeathText->GetNode()->SetActive(false);
  // The text sits inside a plate, its parent node; hiding the plate hides both. FlyIn shows it
  // again.
  for (Text* t : arenaAllyNames) t->GetNode()->Parent()->SetActive(false);
  for (Text* t : arenaOpponentNames) t->GetNode()->Parent()->SetActive(false);
  arenaTimeText->text.clear();
  arenaTimeText->color = Color::White();
  // The seconds shown are never negative, so -1 makes Update write the first value of the new
  // match.
  shownSeconds_ = -1;
}

void ArenaHud::FillCards(TankGame& game) {
  const ArenaMatch* arena = game.Arena();
  if (!arena) return;
  const Variables& v = Variables::instance();
  const auto& cards = Cards(twoVsTwo_);
  const auto& rows = arena->Rows();
  for (size_t j = 0; j < cards.size(); ++j) {
    const ArenaPlayerHUD& card = cards[j];
    const bool used = j < rows.size();
    // The name text is at "<card>/Name/Text", so two parents up is the card itself. Cards without
    // a row are hidden whole.
    card.nameText->GetNode()->Parent()->Parent()->SetActive(used);
    if (!used) continue;
    const ArenaMatch::Row& row = rows[j];
    card.nameText->text = ShownName(row.name, twoVsTwo_);
    if (card.ratingText) card.ratingText->text = std::to_string(row.rating);
    ShowPicture(card.flag, LoadArt(v.flagData.GetFlag(row.countryCode)));
    ShowPicture(card.rank, LoadArt(v.GetRankStats(row.rating).inGameSprite));
    ProfilePicture::Load(row.facebookId, card.profilePicture);
    // Starts full; Update follows the real health once the intro is over.
    if (card.health) card.health->fillAmount = 1;
  }
}

Routine ArenaHud::Intro(TankGame* game) {
  if (!game) co_return;
  introRunning_ = true;
  // Resets the HUD for this match first, because FillCards depends on the mode chosen there.
  ShowForMode(game);
  FillCards(*game);
  SetShown(otherThanBossContainer, false);
  // The cards are already filled but stay invisible until the names have passed.
  arenaContainer->alpha = 0;
  // The opponents' names first, then the player's side.
  const auto& rows = game->Arena() ? game->Arena()->Rows() : std::vector<ArenaMatch::Row>{};
  std::vector<std::string> allies, opponents;
  // The left team is the player's side, everyone else the opponents.
  for (const auto& r : rows) (r.team == Team::Left ? allies : opponents).push_back(r.name);
  co_await Wait::NextFrame();
  co_await FlyNames(opponents, arenaOpponentNames);
  // The camera turns to the player's tank between the two groups, so the allies' names pass over
  // their own side.
  if (game->playerTankContainer) game->FollowWithCamera(game->playerTankContainer->GetNode());
  co_await FlyNames(allies, arenaAllyNames);
  SetShown(otherThanBossContainer, true);
  arenaContainer->alpha = 1;
  introRunning_ = false;
}

// Each name flies in from the right, the names stay a moment and fly out to the left.
Routine ArenaHud::FlyNames(std::vector<std::string> names, std::vector<Text*> texts) {
  // Names beyond the available plates are left out.
  const size_t n = std::min(names.size(), texts.size());
  const float width = static_cast<float>(Screen::width);
  for (size_t j = 0; j < n; ++j) {
    texts[j]->text = names[j];
    StartRoutine(FlyIn(texts[j], width));
    co_await Wait::SecondsRealtime(0.4f);
  }
  // A flight lasts one second, and the 0.4 above plus this 0.6 let the last name arrive before the
  // first leaves. For two names, flights in start at 0 and 0.4 s, flights out at 1.4 and 1.8 s,
  // and the routine ends at about 2.8 s.
  co_await Wait::SecondsRealtime(0.6f);
  for (size_t j = 0; j < n; ++j) {
    StartRoutine(FlyOut(texts[j], width));
    co_await Wait::SecondsRealtime(0.4f);
  }
  co_await Wait::SecondsRealtime(0.6f);
}

Routine ArenaHud::FlyIn(Text* text, float screenWidth) {
  RectTransform* rt = text->GetNode()->Parent()->GetComponent<RectTransform>();
  const Vec2 home = rt->AnchoredPosition();
  rt->GetNode()->SetActive(true);
  const double start = Time::unscaledTime;
  // Elapsed seconds serve directly as the easing fraction, since the flight takes one second. Real
  // time is used, so the time scale has no effect.
  for (float t = 0; t < 1; t = static_cast<float>(Time::unscaledTime - start)) {
    rt->SetAnchoredPosition({Ease::InOutCirc.Interpolate(home.x + screenWidth, home.x, t), home.y});
    co_await Wait::NextFrame();
  }
  // The loop stops at the first frame past one second without drawing the end point, so the exact
  // position is set here.
  rt->SetAnchoredPosition(home);
}

Routine ArenaHud::FlyOut(Text* text, float screenWidth) {
  RectTransform* rt = text->GetNode()->Parent()->GetComponent<RectTransform>();
  // Takes the current position as home, so FlyIn must have finished with this plate first.
  const Vec2 home = rt->AnchoredPosition();
  const double start = Time::unscaledTime;
  for (float t = 0; t < 1; t = static_cast<float>(Time::unscaledTime - start)) {
    rt->SetAnchoredPosition({Ease::InExpo.Interpolate(home.x, home.x - screenWidth, t), home.y});
    co_await Wait::NextFrame();
  }
  // Hidden first and then moved back, ready for the next FlyIn to read its home position.
  rt->GetNode()->SetActive(false);
  rt->SetAnchoredPosition(home);
}

// The world stands still while the caption lands and goes; the match goes on afterwards.
Routine ArenaHud::SuddenDeath(TankGame*) {
  Node* caption = suddenDeathText->GetNode();
  const Vec3 normal = caption->LocalScale();
  // With the time scale at zero, scaled time stands still, so the loops below measure unscaled
  // time.
  Time::timeScale = 0;
  caption->SetActive(true);
  for (int phase = 0; phase < 2; ++phase) {
    const double start = Time::unscaledTime;
    for (float t = 0; t < 0.7f; t = static_cast<float>(Time::unscaledTime - start)) {
      // The caption shrinks from ten times its size to normal, then to nothing, 0.7 s each.
      // Dividing by 0.7 turns seconds into a fraction: 0.35 s is halfway.
      const float k = phase == 0 ? Ease::OutExpo.Interpolate(10, 1, t / 0.7f) : Ease::InExpo.Interpolate(1, 0, t / 0.7f);
      caption->SetLocalScale({normal.x * k, normal.y * k, normal.z});
      co_await Wait::NextFrame();
    }
  }
  // The next sudden death reads its normal scale from the node, so the zero left by the shrinking
  // must not remain.
  caption->SetLocalScale(normal);
  caption->SetActive(false);
  // The timer stays red until ShowForMode sets it back to white for another match.
  arenaTimeText->color = kTimerRed;
  Time::timeScale = 1;
}

void ArenaHud::Surrender() {
  // Hides the button at once; Update decides its visibility anew from the match state on later
  // frames.
  arenaSurrenderButton->GetNode()->SetActive(false);
  if (TankGame* game = TankGame::instance; game && game->Arena()) game->Arena()->Surrender();
}

void ArenaHud::Update() {
  TankGame* game = TankGame::instance;
  if (!game || !game->IsArenaMode() || !game->Arena()) return;
  const MatchState& s = game->State();
  if (!s.arenaIntroDone || introRunning_) return;
  // The clock counts down in whole seconds.
  const int seconds = static_cast<int>(std::lround(std::max(0.f, s.arenaTimeLimit - s.arenaTime)));
  // The text is rebuilt only when the number changes, and it freezes once the match has an
  // outcome.
  if (seconds != shownSeconds_ && s.arenaOutcome < 0) {
    shownSeconds_ = seconds;
    arenaTimeText->text = std::to_string(seconds);
  }
  const auto& rows = game->Arena()->Rows();
  if (!twoVsTwo_)
    for (size_t j = 0; j < arenaPlayerHUDs.size() && j < rows.size(); ++j) {
      const Vehicle* v = rows[j].vehicle.Get();
      // A vehicle that no longer exists shows an empty bar.
      arenaPlayerHUDs[j].health->fillAmount = v ? std::clamp(v->CurrentHealthPercentage(), 0.f, 1.f) : 0.f;
    }
  // Giving up: in 1v1 at any time; in 2v2 once the player's own tank is down and the ally
  // fights on.
  const bool playerDown = !game->playerTankContainer || game->playerTankContainer->CurrentHealth <= 0;
  const bool offer = s.arenaOutcome < 0 && !s.playerSurrendered &&
                     (twoVsTwo_ ? playerDown && s.arenaAlliesAliveCount > 0 : !playerDown);
  arenaSurrenderButton->GetNode()->SetActive(offer);
  // Controls are of no use without a tank; the end of the next intro shows them again.
  if (playerDown && s.arenaOutcome < 0) SetShown(otherThanBossContainer, false);
}

}  // namespace vt
