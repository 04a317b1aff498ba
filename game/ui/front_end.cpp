/*
 * Builds the whole menu scene and carries the game's calls into it. RegisterMenuScene hands
 * BuildMenu to the world; when that runs, it creates the MenuController, puts the screens under
 * one container and joins them through static hooks, so that one menu can open another without
 * knowing its class. The FrontEnd methods then look menus up at each call, through MenuController
 * or an instance pointer, and many do nothing or return false while the target does not exist.
 * InstallSettingsAccounts fills the separate set of account hooks that the settings and the
 * Facebook popup read.
 */
#include "game/ui/front_end.h"

#include "game/platform/ads_manager.h"
#include "game/ui/achievements_menu.h"
#include "game/ui/leaderboards_menu.h"
#include "game/ui/toast.h"

#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/audio_manager.h"
#include "game/audio/audio_map.h"
#include "game/audio/music_manager.h"
#include "game/online/backend_manager.h"
#include "game/online/online_services.h"
#include "game/save/player_data_manager.h"
#include "game/data/variables.h"
#include "game/match/loading_passes.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/online/backend_manager.h"
#include "game/results/game_end_menu.h"
#include "engine/ui/image.h"
#include "game/ui/animated_currency_controller.h"
#include "game/ui/booster_popup.h"
#include "game/ui/chest_popup.h"
#include "game/ui/arena_hud.h"
#include "game/ui/classic_mode_menu.h"
#include "game/ui/cloud_backup_popup.h"
#include "game/ui/cloud_save_popup.h"
#include "game/ui/online_status.h"
#include "game/ui/count_text.h"
#include "game/ui/flag_art.h"
#include "game/ui/game_menu.h"
#include "game/ui/garage_menu.h"
#include "game/ui/main_menu.h"
#include "game/ui/menu_controller.h"
#include "game/ui/new_card_popup.h"
#include "game/ui/notice_popup.h"
#include "game/ui/pause_menu.h"
#include "game/ui/reward_calendar_popup.h"
#include "game/ui/shop_menu.h"
#include "game/ui/facebook_popup.h"
#include "game/ui/first_start_questions.h"
#include "game/ui/info_popups.h"
#include "game/ui/key_bindings_menu.h"
#include "game/ui/language_menu_popup.h"
#include "game/ui/name_change_popup.h"
#include "game/ui/privacy_policy_popup.h"
#include "game/ui/quit_dialog_popup.h"
#include "game/ui/rating_popups.h"
#include "game/ui/settings_menu.h"
#include "game/ui/tank_localization_params.h"
#include "game/ui/shop_sprites.h"
#include "game/ui/revive_popup.h"
#include "game/ui/side_menu.h"
#include "game/ui/touch_button.h"
#include "game/vehicles/touch_screen_controller.h"

namespace vt {

namespace {

// Turns four HUD nodes into touch pads, each tied to an input action by name, and gives the HUD
// the controller that holds them. The node names must match the layout, since the result of Find
// is used untested.
void BindTouchControls(const Layout& layout, GameMenu& menu) {
  auto* touch = layout.Root()->AddComponent<TouchScreenController>();
  auto pad = [&](const char* name, const char* action) {
    auto* b = layout.Find(name)->AddComponent<TouchButton>();
    b->action = action;
    return b;
  };
  touch->buttonLeft = pad("Left Button", "Left");
  touch->buttonRight = pad("Right Button", "Right");
  touch->buttonShoot = pad("Fire Button", "Fire");
  touch->buttonBooster = pad("Booster Button", "Booster");
  // The booster is kept twice: buttonBooster is its TouchButton, boosterButton the node itself.
  touch->boosterButton = layout.Find("Booster Button");
  menu.controller = touch;
}

// Gives the controller its pointers into the top bar and connects the buttons. It must run before
// BuildMenu's closing SetTopMenu call, and the layout has to keep these node names, because the
// texts and buttons are used without a null test.
void BindTopBar(const Layout& top, MenuController& c) {
  c.topMenuContainer = top.Root();
  c.topMenuBg = top.Find("Background");
  c.exitButton = top.Get<Button>("Exit Button");
  c.exitButton->onClick.Subscribe([] { MenuController::HideNewestMenu(); });
  // CountText is added to the node that already carries the Text, so the counter works on the text
  // from the layout.
  c.topTotalCoinsText = top.Get<Text>("Coins/Value")->GetNode()->AddComponent<CountText>();
  c.topTotalCoinsImage = top.Find("Coins");  // the counter with its icon and shortcut
  c.topTotalCoinsTarget = top.Get<RectTransform>("Coins/Target");
  c.topBuyCoinsButton = top.Get<Button>("Coins/Buy");
  c.topTotalGemsText = top.Get<Text>("Gems/Value")->GetNode()->AddComponent<CountText>();
  c.topTotalGemsImage = top.Find("Gems");
  c.topTotalGemsTarget = top.Get<RectTransform>("Gems/Target");
  c.topBuyGemsButton = top.Get<Button>("Gems/Buy");
  c.topTotalChestsContainer = top.Find("Chests");
  c.topTotalChestsText = top.Get<Text>("Chests/Value")->GetNode()->AddComponent<CountText>();
  c.topBuyChestsButton = top.Get<Button>("Chests/Buy");
  // The shortcuts open the shop: gems at its top, coins and chests scrolled to their section.
  c.topBuyGemsButton->onClick.Subscribe([] { ShopMenu::ScrollToCurrency(CurrencyType::Gems); });
  c.topBuyCoinsButton->onClick.Subscribe([] { ShopMenu::ScrollToSection(ShopMenu::Section::Coins); });
  c.topBuyChestsButton->onClick.Subscribe([] { ShopMenu::ScrollToSection(ShopMenu::Section::Chests); });
}

void BindSideMenu(const Layout& layout, MenuController& c) {
  layout.Root()->AddComponent<SideMenu>()->Bind(layout);
  c.sideMenu = layout.Root()->GetComponent<CanvasGroup>();
}

void BindFlyingCurrency(const Layout& layout) {
  auto* flying = layout.Root()->AddComponent<AnimatedCurrencyController>();
  // The layout's pictures serve only as a source of sprites here, so the art for flying coins,
  // gems and stars is chosen in the layout and not in code.
  flying->coinSprite = layout.Get<Image>("Pictures/Coin")->sprite;
  flying->gemSprite = layout.Get<Image>("Pictures/Gem")->sprite;
  flying->silverStarSprite = layout.Get<Image>("Pictures/Silver Star")->sprite;
  flying->goldenStarSprite = layout.Get<Image>("Pictures/Golden Star")->sprite;
  // Sixty coins in the air at once is a busy screen; more than that shows as fewer pictures.
  flying->BuildPool(64);
}

void BindOnlineStatus(const Layout& layout) {
  auto* status = layout.Root()->AddComponent<OnlineStatus>();
  status->line = layout.Find("Line");
  status->text = layout.Get<Text>("Line");
}

template <typename T>
T* AddMenu(Node* container, const char* screen, MenuSettings settings) {
  // Every menu is made the same way: its layout is built under the container, the menu component
  // goes on the layout's root, and the settings are stored before Bind, so Bind may read them.
  const Layout layout = Layout::Build(screen, container);
  T* menu = layout.Root()->AddComponent<T>();
  menu->settings = settings;
  menu->Bind(layout);
  // This has to be `if constexpr`: BindTouchControls takes a GameMenu&, so with a plain `if` the
  // template would not compile for the other menus. The touch pads and the arena HUD share the
  // game menu's own layout.
  if constexpr (std::is_same_v<T, GameMenu>) {
    BindTouchControls(layout, *menu);
    ArenaHud::Create(layout);
  }
  return menu;
}

// The settings and every popup around them.
void BuildSettingsMenus(Node* container, const MenuSettings& popup) {
  // Only the settings screen gets a background and an exit button; the popups around it all use
  // the settings passed in by BuildMenu, which turn on just the dimmer.
  MenuSettings settings;
  settings.useBg = settings.showTopExitButton = settings.showTopBackground = true;
  AddMenu<SettingsMenu>(container, "settings", settings);
  AddMenu<KeyBindingsMenu>(container, "settings_keys", popup);
  AddMenu<NameChangePopup>(container, "settings_name", popup);
  AddMenu<LanguageMenuPopup>(container, "settings_language", popup);
  AddMenu<InfoPopup>(container, "settings_info", popup);
  AddMenu<QuitDialogPopup>(container, "settings_quit", popup);
  AddMenu<PrivacyPolicyPopup>(container, "settings_privacy", popup);
  AddMenu<NotificationPopup>(container, "settings_notifications", popup);
  AddMenu<WhatsNewPopup>(container, "settings_whats_new", popup);
  AddMenu<NeedToBeOnlineNotice>(container, "settings_need_online", popup);
  AddMenu<RatingPopup>(container, "settings_rating", popup);
  AddMenu<AndroidRatingPopup>(container, "settings_store_rating", popup);
  AddMenu<CancelRatingPopup>(container, "settings_feedback", popup);
  AddMenu<FacebookPopup>(container, "settings_facebook", popup);
}

// Chests, cards and the shop, over the menus with the top bar's counters showing.
void AddMetaMenus(Node* container) {
  // Bound before the menus below are built, so the card art is in place when their Bind calls run.
  ShopSprites::Bind(Layout::Build("card_art", container));
  MenuSettings full;
  full.showTopCurrencies = true;
  AddMenu<ChestPopup>(container, "chest_popup", full);
  AddMenu<NewCardPopup>(container, "new_card_popup", MenuSettings{});
  MenuSettings shop;
  shop.useBg = shop.showTopCurrencies = shop.showTopExitButton = shop.showTopBackground = true;
  AddMenu<ShopMenu>(container, "shop", shop);
  MenuSettings popup;
  popup.useDimmer = popup.showTopCurrencies = true;
  AddMenu<OutOfCurrencyPopup>(container, "out_of_currency_popup", popup);
  AddMenu<RewardCalendarPopup>(container, "reward_calendar", popup);
  // The garage reaches the calendar only through these hooks. They capture nothing and look the
  // menu up when called, so they hold no pointer that a rebuilt scene would leave dangling.
  GarageMenu::showRewardCalendar = [] { MenuController::ShowMenu<RewardCalendarPopup>(); };
  GarageMenu::rewardCalendarShowing = [] { return MenuController::IsShown(MenuController::GetMenu<RewardCalendarPopup>()); };
}

// Frame and container come first because the menus need a parent, then the menus, then the bars
// and overlays that sit beside the container under the root. Each MenuSettings names the shared
// pieces that go with a screen: background, dimmer, side menu and parts of the top bar.
void BuildMenu(Scene& scene) {
  Node* root = Node::Create("Menu", scene);
  root->AddComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>()->sortingOrder = 10;
  auto* controller = root->AddComponent<MenuController>();

  const Layout frame = Layout::Build("menu_frame", root);
  controller->bg = frame.Find("Background");
  controller->popupDimmer = frame.Find("Dimmer");
  Node* container = Node::Create("Menus", root);
  container->AddComponent<RectTransform>()->Stretch();
  controller->menuContainer = container;

  MenuSettings main;
  main.showTopCurrencies = main.showTopCurrencyButtons = main.showTopChests = main.showTopBackground = true;
  main.showSideMenu = true;
  AddMenu<MainMenu>(container, "main_menu", main);
  MenuSettings classic;
  classic.useBg = classic.showTopCurrencies = classic.showTopExitButton = classic.showTopBackground = true;
  AddMenu<ClassicModeMenu>(container, "classic_menu", classic);
  MenuSettings garage;
  garage.showTopCurrencies = garage.showTopCurrencyButtons = garage.showTopExitButton = garage.showTopBackground = true;
  // The garage replaces what was shown before it instead of lying over it, as the two boards and
  // the revive offer do.
  garage.hidePrev = true;
  AddMenu<GarageMenu>(container, "garage", garage);
  GarageMenu::openBoosterPopup = [] { MenuController::ShowMenu<BoosterPopup>(); };
  GarageMenu::showNewCard = [](const Tank& tank) {
    // ShowMenu can return null, and then the tank's card is simply not presented.
    if (NewCardPopup* popup = MenuController::ShowMenu<NewCardPopup>()) popup->Init(tank);
  };
  GarageMenu::showFacebookPrompt = [] { MenuController::ShowMenu<FacebookPopup>(); };
  GarageMenu::showRatingPopup = [] { MenuController::ShowMenu<RatingPopup>(); };
  AddMenu<GameMenu>(container, "game_menu", MenuSettings{});
  MenuSettings popup;
  popup.useDimmer = true;
  AddMenu<PauseMenu>(container, "pause_menu", popup);
  AddMenu<BoosterPopup>(container, "booster_popup", popup);
  MenuSettings board;
  board.useBg = board.hidePrev = true;
  AddMenu<AchievementsMenu>(container, "achievements", board);
  AddMenu<LeaderboardsMenu>(container, "leaderboards", board);
  // The HUD steps aside for the revive offer.
  MenuSettings revive = popup;
  // `revive` is a copy, so `popup` itself stays without hidePrev for the notice, settings and
  // cloud popups added after it.
  revive.hidePrev = true;
  AddMenu<RevivePopup>(container, "revive_popup", revive);
  AddMenu<NoticePopup>(container, "notice_popup", popup);
  BuildSettingsMenus(container, popup);
  root->AddComponent<FirstStartQuestions>();
  // The parameters are set before they come up, so the first texts already show them.
  Node* parameters = Node::Create("Localization Params", root);
  parameters->SetActive(false);
  parameters->AddComponent<TankLocalizationParams>()->socialPlatform = Localisation::Get("SocialPlatformName");
  parameters->SetActive(true);
  AddMenu<CloudBackupPopup>(container, "cloud_backup_popup", popup);
  AddMenu<CloudSavePopup>(container, "cloud_save_popup", popup);
  AddMetaMenus(container);
  BindTopBar(Layout::Build("top_bar", root), *controller);
  BindSideMenu(Layout::Build("side_menu", root), *controller);
  BindFlyingCurrency(Layout::Build("flying_currency", root));
  const Layout toast = Layout::Build("toast", root);
  toast.Root()->AddComponent<Toast>()->Bind(toast);
  BindOnlineStatus(Layout::Build("online_status", root));
  // All five parts of the top bar start switched off.
  controller->SetTopMenu(false, false, false, false, false);

  // Results, over the match at its end; their back button is a loading pass to the main menu.
  GameEndMenu* results = GameEndMenu::Create(root);
  // The order matters: the reload pass finishes first, then the main menu is shown, and only then
  // is the results screen's own callback run. That callback is moved into the inner function
  // because it has to outlive this call.
  results->reloadGame = [](std::function<void()> done) {
    LoadingPasses::Get().ReloadGame([done = std::move(done)] {
      MatchShell::Get().ShowMainMenu(true);
      if (done) done();
    });
  };
}
}  // namespace

void FrontEnd::RegisterMenuScene(World& world) {
  // Installed before the scene is registered, so the generator is there before any screen can ask
  // for a "flags/" sprite.
  FlagArt::Install();
  world.RegisterScene("Menu", BuildMenu);
}

void FrontEnd::ShowMainMenu(bool visible) {
  if (!MenuController::instance) return;
  if (visible) {
    MenuController::ShowMenu<MainMenu>();
    // Only showing the menu changes the music, with a fade of one second; hiding it leaves the
    // choice of music to the caller.
    CrossFadeToMenuMusic(1);
  } else {
    MenuController::HideMenu<MainMenu>();
  }
}

void FrontEnd::ShowGarage(bool visible) {
  if (!MenuController::instance) return;
  if (visible) MenuController::ShowMenu<GarageMenu>();
  else MenuController::HideMenu<GarageMenu>();
}

void FrontEnd::ShowGameMenu(bool visible) {
  if (!MenuController::instance) return;
  if (visible) MenuController::ShowMenu<GameMenu>();
  else MenuController::HideMenu<GameMenu>();
}

void FrontEnd::OpenAchievements() { AchievementsMenu::Open(); }
void FrontEnd::OpenLeaderboards() { LeaderboardsMenu::Open(); }
void FrontEnd::OpenSettings() { MenuController::ShowMenu<SettingsMenu>(); }

// The const and non-const versions give the same answer, and the compiler picks one by the
// object's constness, so a change to one belongs in the other too.
bool FrontEnd::MenuControllerExists() const { return MenuController::instance != nullptr; }
bool FrontEnd::MenuControllerExists() { return MenuController::instance != nullptr; }

void FrontEnd::CrossFadeToGameMusic(float seconds, bool stopMenuMusic) {
  // Without a MusicManager the fade is skipped and not treated as an error; CrossFadeToMenuMusic
  // follows the same rule.
  if (MusicManager::instance) MusicManager::CrossFadeToGame(seconds, stopMenuMusic);
}

void FrontEnd::CrossFadeToMenuMusic(float seconds) {
  if (MusicManager::instance) MusicManager::CrossFadeToMenu(seconds, true);
}

void FrontEnd::SetMusicTo(float decibels) { AudioManager::SetMusicTo(decibels); }

void FrontEnd::PlayEffectAt(std::string_view sound, Vec3 position) {
  AudioMap::PlayClipAt(sound, position, AudioMap::Effects());
}

void FrontEnd::AnimateGameCoins(int coins, Vec3 worldPosition) {
  // Coins that arrive while the HUD is switched off get no animation, and the request is dropped,
  // not kept for later.
  if (GameMenu* hud = MenuController::GetMenu<GameMenu>(); hud && hud->GetNode()->ActiveSelf()) hud->AnimateCoins(coins, worldPosition);
}

void FrontEnd::AddStarsFromGameMode(GameMode mode, int stars) {
  // Unlike the HUD calls, this does not ask whether the menu is showing: stars are handed over
  // even while the main menu is hidden.
  if (MainMenu* main = MenuController::GetMenu<MainMenu>()) main->AddStarsFromGameMode(mode, stars);
}

namespace {
// The common gate for the boss and stage calls below: null when there is no HUD or its node is
// switched off, in which case those calls are lost. ActiveSelf looks only at the node's own
// switch, not at its parents.
GameMenu* ShownHud() {
  GameMenu* hud = MenuController::GetMenu<GameMenu>();
  return hud && hud->GetNode()->ActiveSelf() ? hud : nullptr;
}
}  // namespace

void FrontEnd::ShowBossContainer(bool visible) {
  if (GameMenu* hud = ShownHud()) hud->ShowBossContainer(visible);
}

void FrontEnd::ShowNonBossContainer(bool visible) {
  if (GameMenu* hud = ShownHud()) hud->ShowNonBossContainer(visible);
}

void FrontEnd::SetBossHealthBar(Vehicle* boss) {
  if (GameMenu* hud = ShownHud()) hud->SetBossHealthBar(boss);
}

void FrontEnd::ToggleStageClearedText() {
  if (GameMenu* hud = ShownHud()) hud->ToggleStageClearedText();
}

bool FrontEnd::ShowResults(int highscore, int oldXp, int score, int coins, bool bossDefeated) {
  // False tells the caller that no results screen exists and nothing was shown.
  if (!GameEndMenu::instance) return false;
  GameEndMenu::instance->Init(highscore, oldXp, score, coins, bossDefeated);
  return true;
}

// Builds the arena results from what the HUD's cards show at this moment, so it has to be called
// while the cards still hold the finished match. With a results screen but no ArenaHud it still
// shows the results, only with no player lines.
bool FrontEnd::ShowArenaResults(GameMode mode, int outcome, int ratingBefore, int ratingChange, int streak,
                                bool showStreak) {
  if (!GameEndMenu::instance) return false;
  // One line per card, in the HUD's order, as the match filled them.
  std::vector<GameEndMenu::ArenaGameOverStats> stats;
  if (const ArenaHud* hud = ArenaHud::instance)
    for (const ArenaPlayerHUD& card : hud->Cards(mode == GameMode::Arena2v2)) {
      // Whether a card is in use is read from the node two levels above its name text, so moving
      // that text within the layout would change which players are listed.
      if (!card.nameText->GetNode()->Parent()->Parent()->ActiveSelf()) continue;
      GameEndMenu::ArenaGameOverStats line;
      line.profileTexture = hud->ProfileOf(card);
      // A switched-off flag or rank may still hold a sprite, so the sprite is passed on only when
      // its node is active.
      line.flagSprite = card.flag->GetNode()->ActiveSelf() ? card.flag->sprite : nullptr;
      line.rankSprite = card.rank->GetNode()->ActiveSelf() ? card.rank->sprite : nullptr;
      line.name = card.nameText->text;
      // A card may have no rating text, and its line then gets an empty rating; the name text is
      // required.
      line.rating = card.ratingText ? card.ratingText->text : std::string();
      stats.push_back(std::move(line));
    }
  GameEndMenu& results = *GameEndMenu::instance;
  // Init comes before the two loops below, which adjust the lines and captions it has set up. The
  // streak bonus is looked up even when showStreak is false.
  results.Init(ratingBefore, ratingChange, stats, streak, Variables::instance().GetWinStreakBonus(streak), showStreak);
  // A line's picture that has no art yet is left out rather than drawn as a blank square.
  for (auto& info : mode == GameMode::Arena2v2 ? results.gameOver2v2PlayerInfos : results.gameOverPlayerInfos)
    for (Image* picture : {info.flagImage.Get(), info.rankImage.Get()})
      if (picture && !picture->sprite) picture->GetNode()->SetActive(false);
  auto& captions = mode == GameMode::Arena2v2 ? results.arena2v2GameOverTexts : results.arenaGameOverTexts;
  // `outcome` is an index into the captions: with outcome 1 the second caption's parent is shown
  // and the others are hidden. A value outside the list hides them all.
  for (size_t i = 0; i < captions.size(); ++i)
    if (captions[i]) captions[i]->GetNode()->Parent()->SetActive(static_cast<int>(i) == outcome);
  return true;
}

bool FrontEnd::IsMainMenuOrGarageVisible() {
  const MainMenu* main = MenuController::GetMenu<MainMenu>();
  const GarageMenu* garage = MenuController::GetMenu<GarageMenu>();
  // ActiveInHierarchy also counts the parents, so a menu that is switched on under a hidden parent
  // is not reported as visible.
  return (main && main->GetNode()->ActiveInHierarchy()) || (garage && garage->GetNode()->ActiveInHierarchy());
}

void FrontEnd::OpenOutOfCurrencyPopup(CurrencyType currency) { OutOfCurrencyPopup::Show(currency); }

void FrontEnd::OpenShop(int section) {
  if (!MenuController::instance) return;
  // The plain shop (the side menu's button) opens at its top, where the special offer stands.
  const auto target = static_cast<ShopMenu::Section>(section);
  if (target == ShopMenu::Section::SpecialOffer) MenuController::ShowMenu<ShopMenu>();
  else ShopMenu::ScrollToSection(target);
}

bool FrontEnd::IsRewardedVideoAvailable(std::string_view placement) {
  AdsManager* ads = AdsManager::Instance();
  if (!ads) return false;
  // The placement arrives as text and is matched exactly against the enum's names; the position
  // found becomes the enum value, so the names must be listed in the order of values counting from
  // 0. An unknown name gives false, the same as having no ads manager.
  const auto& names = EnumInfo<VideoAdPlacement>::names;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == placement) return ads->VideoAdAvailable(static_cast<VideoAdPlacement>(i));
  return false;
}

void FrontEnd::LoadMenu() {
  // The loading overlay owns the load, so it ends with the overlay's scene and not before.
  LoadingPasses::Get().StartMenuLoad();
}

// This asks about the menu load only, through MenuLoading and not through
// LoadingPasses::IsLoading, which is a separate question.
bool FrontEnd::IsLoading() { return LoadingPasses::Get().MenuLoading(); }

void FrontEnd::AddLoadingProgress(float share) { LoadingPasses::Get().AddProgress(share); }

// Stores the choice as 1 or 0 and does no more: nothing here touches a sound that is already
// playing.
void FrontEnd::SetSoundOn(bool on) { DeviceSettings::SetInt("audioOn", on ? 1 : 0); }

// `done` must be set, since it is called untested. Without a backend it runs at once, before this
// method returns; otherwise it runs when the backend answers.
void FrontEnd::FetchCountryCode(std::function<void(bool, std::string)> done) {
  BackendManager* backend = BackendManager::Instance();
  if (!backend) {
    done(false, {});
    return;
  }
  backend->FetchCountryCode([done = std::move(done)](const CountryCodeResponse& r) {
    // Only a code the game knows (it picks a flag by it) is kept.
    const bool ok = r.error == BackendError::Ok && ParseEnum<CountryCode>(r.countryCode).has_value();
    done(ok, ok ? r.countryCode : std::string());
  });
}

std::string FrontEnd::Term(std::string_view key) { return Localisation::Get(key); }

void FrontEnd::OpenWhatsNewPopup() { MenuController::ShowMenu<WhatsNewPopup>(); }

namespace {
// The desktop's game-services account is the install's own; signing out is remembered.
LocalGameServicesAccount* LocalAccount() { return dynamic_cast<LocalGameServicesAccount*>(&OnlineServices::GameServices()); }
}  // namespace

// Fills the shared hooks in SettingsMenu::accounts. connectFacebook is not set here; FacebookPopup
// checks facebookAvailable first, gets false and shows its notice instead of connecting.
void FrontEnd::InstallSettingsAccounts() {
  SettingsAccounts& a = SettingsMenu::accounts;
  // A remembered sign-out wins: while explicitSignOut is 1 the player counts as signed out, even
  // if the service itself says otherwise.
  a.isSignedIn = [] { return OnlineServices::GameServices().IsSignedIn() && DeviceSettings::GetInt("explicitSignOut") != 1; };
  a.signOut = [] {
    PlayerDataManager::DeauthenticateGooglePlay();
    // LocalAccount is null when the game services are of another kind, and then only the
    // PlayerDataManager call above takes effect.
    if (LocalGameServicesAccount* account = LocalAccount()) account->SetSignedIn(false);
  };
  // The account is local, so signing in again always works; the backend follows on its own.
  a.reconnect = [](std::function<void()> onSuccess, std::function<void()>) {
    // Cleared first, because isSignedIn stays false as long as this is 1, whatever the account
    // says.
    DeviceSettings::SetInt("explicitSignOut", 0);
    if (LocalGameServicesAccount* account = LocalAccount()) account->SetSignedIn(true);
    if (BackendManager* backend = BackendManager::Instance()) {
      // Set before connecting, so the flag is already up while the connection is being made.
      BackendManager::reconnectionRequested = true;
      backend->ConnectWithPlayGamesServices();
    }
    // Success is reported without waiting for the backend's answer, and the failure callback, left
    // unnamed above, is never called.
    if (onSuccess) onSuccess();
  };
  // No Facebook login on the desktop: the switch says so.
  a.facebookAvailable = [] { return false; };
  // No backend counts as not connected.
  a.isFacebookConnected = [] { return BackendManager::Instance() && BackendManager::Instance()->ConnectedWithFacebook(); };
  a.openCloudSave = [] { MenuController::ShowMenu<CloudSavePopup>(); };
}

}  // namespace vt
