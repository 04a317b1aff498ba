// The settings as a player meets them: opened over the main menu, pressed where they are
// drawn, typed into and driven with the keys; what they change survives a restart.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "app_harness.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/time.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/localisation.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/audio/audio_manager.h"
#include "game/save/save_codec.h"
#include "game/save/save_settings.h"
#include "game/save/save_store.h"
#include "game/ui/settings_links.h"
#include "game/scenario/test_levers.h"
#include "game/services/services.h"
#include "game/ui/facebook_popup.h"
#include "game/ui/info_popups.h"
#include "game/ui/key_bindings_menu.h"
#include "game/ui/privacy_policy_popup.h"
#include "game/ui/rating_popups.h"
#include "game/ui/settings_menu.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

using test::AppHarness;

// Steps once with the key down and once with it up, so both edges get a frame of their own.
// Without the second step, two taps of the same key in a row, as in ClearField, would run together
// into one long press.
void TapKey(AppHarness& h, Key key) {
  Input::InjectKey(key, true);
  h.Step();
  Input::InjectKey(key, false);
  h.Step();
}

// Gives loading and the overlay at most 1200 steps, twenty seconds at sixty a second, to be gone.
// False means one of them is still there, so callers assert on it before they tap anything.
bool Settled(AppHarness& h) {
  return h.StepUntil([&] { return !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20);
}

// A node by its path from a named screen ("Settings Menu/Panel/Sound Button").
Node* At(AppHarness& h, const std::string& path) {
  // Splits at the first slash only: "Settings Menu/Panel/Sound Button" looks up the screen
  // "Settings Menu" and then "Panel/Sound Button" below it. A path without a slash gives the
  // screen itself, and an unknown screen gives null.
  const auto slash = path.find('/');
  Node* root = h.Find(path.substr(0, slash));
  return root && slash != std::string::npos ? root->Find(path.substr(slash + 1)) : root;
}

// Taps the middle of a node's rectangle on the screen, as a finger or the mouse would.
bool Tap(AppHarness& h, const std::string& path) {
  Node* n = At(h, path);
  auto* rt = n ? n->GetComponent<RectTransform>() : nullptr;
  // An inactive node is refused here, so a tap on a hidden button fails the caller's assertion.
  // True says only that the tap was sent to that spot and two steps were run; what it caused has
  // to be checked separately.
  if (!rt || !n->ActiveInHierarchy()) return false;
  Input::InjectTap(rt->ScreenRect().Center());
  h.Step(2);
  return true;
}

std::string TextAt(AppHarness& h, const std::string& path) {
  Node* n = At(h, path);
  auto* t = n ? n->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

// A node counts as shown only if its parents are active too, so an "On" mark inside a closed menu
// is not shown.
bool Shown(AppHarness& h, const std::string& path) {
  Node* n = At(h, path);
  return n && n->ActiveInHierarchy();
}

// A returning player's start in a fresh data folder: the first start played its match.
std::filesystem::path ReturningPlayerDir() {
  // The harness is local, so it is torn down on return, before the caller opens a second one on
  // the same folder. Removing the folder is left to the caller.
  const auto dir = AppHarness::NewDataDir();
  AppHarness first(dir);
  first.StepUntilPlaying();
  return dir;
}

// Whether a save file on disk (the store alternates between two) holds `value` under `key`.
bool OnDiskHolds(const std::string& key, int32_t value) {
  // Reads the files themselves, not the values in memory, so it tells whether a save was really
  // written. Either file may match; one that is missing or does not decode is skipped, and a value
  // of another type than int32_t does not count.
  for (const auto& path : {TankPrefs::SavePath(), TankPrefs::SavePathAlt()}) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto store = SaveCodec::DecodeFile(bytes, SaveSettings::Get().keys);
    const SaveValue* v = store ? store->Find(key) : nullptr;
    if (v && std::holds_alternative<int32_t>(*v) && std::get<int32_t>(*v) == value) return true;
  }
  return false;
}

// The settings over the main menu, as the menu's settings entry opens them.
bool OpenSettings(AppHarness& h) {
  // Fails unless the main menu is up once loading is over, so a test cannot go on from the wrong
  // screen.
  if (!Settled(h) || !h.IsActive("Main Menu")) return false;
  MenuController::ShowMenu<SettingsMenu>();
  h.Step(2);
  return h.IsActive("Settings Menu");
}

void Type(AppHarness& h, const std::string& text) {
  Input::InjectText(text);
  h.Step();
}

void ClearField(AppHarness& h) {
  // Twenty-four presses are more than the longest text typed in these tests, which has 17 letters;
  // the surplus falls on an empty field.
  for (int i = 0; i < 24; ++i) TapKey(h, Key::Backspace);
}

// Two harnesses share one data folder. The first lives in the inner block and is gone before the
// second starts, so what the second shows has to come through the restart.
TEST(Settings, WhatThePlayerChangesSurvivesARestart) {
  const auto dir = ReturningPlayerDir();
  {
    AppHarness h(dir);
    ASSERT_TRUE(OpenSettings(h));
    ASSERT_TRUE(h.SaveScreenshot("settings.png"));
    EXPECT_EQ(TextAt(h, "Settings Menu/Panel/Music/Value"), "100%");

    // Sound off; music down to 70 %, effects to 80 %.
    ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Sound Button"));
    EXPECT_EQ(AudioListener::Volume(), 0.f);
    // Each press takes ten points off: three from 100% leave 70%, and the two on the effects leave
    // 80%.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Music/Down"));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Effects/Down"));
    EXPECT_EQ(TextAt(h, "Settings Menu/Panel/Music/Value"), "70%");
    // Checks the gain the mixer really applies as well as the caption. Sound is off by now, yet
    // the group still reads 0.7: the switch works on the listener's volume and leaves the group
    // gains alone.
    EXPECT_NEAR(AudioMixer::Main().GroupGain(&AudioMixer::Main().Group(AudioMixer::Music)), 0.7f, 1e-4f);

    // Full screen on, vsync off.
    ASSERT_TRUE(Shown(h, "Settings Menu/Panel/Fullscreen Button/Off"));
    // The assertion before this makes sure it starts off, since the button is a switch and a tap
    // would otherwise turn full screen off.
    ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Fullscreen Button"));
    ASSERT_TRUE(Tap(h, "Settings Menu/Panel/VSync Button"));
    EXPECT_TRUE(Shown(h, "Settings Menu/Panel/Fullscreen Button/On"));
    EXPECT_TRUE(Shown(h, "Settings Menu/Panel/VSync Button/Off"));

    // The name, typed with characters a name may not hold: they vanish as they are typed.
    ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Name Button"));
    ASSERT_TRUE(h.IsActive("Name Change Popup"));
    // Empties the field first, so a name already in it does not end up in front of the typed one.
    ClearField(h);
    Type(h, "Tank Ace!");
    // The space and the exclamation mark are dropped. The closing bar belongs to the field while
    // it is edited, not to the name: the button's value below reads "TankAce" without it.
    EXPECT_EQ(TextAt(h, "Name Change Popup/Panel/Name Field/Text"), "TankAce|");
    ASSERT_TRUE(Tap(h, "Name Change Popup/Panel/Ok Button"));
    EXPECT_FALSE(h.IsActive("Name Change Popup"));
    EXPECT_EQ(TextAt(h, "Settings Menu/Panel/Name Button/Value"), "TankAce");

    // Drive right with L.
    ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Keys Button"));
    ASSERT_TRUE(Tap(h, "Key Bindings Menu/Panel/Rows/Right"));
    EXPECT_EQ(TextAt(h, "Key Bindings Menu/Panel/Rows/Right/Keys"), Localisation::Get("PressAKey"));
    TapKey(h, Key::L);
    // The new key takes the first place of the binding, and the arrow key in the second place
    // stays.
    EXPECT_EQ(TextAt(h, "Key Bindings Menu/Panel/Rows/Right/Keys"), "L / Right");
    ASSERT_TRUE(Tap(h, "Key Bindings Menu/Panel/Back Button"));

    // German, last: every caption changes with it.
    ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Language Button"));
    ASSERT_TRUE(h.IsActive("Language Menu Popup"));
    ASSERT_TRUE(h.SaveScreenshot("settings-language.png"));
    ASSERT_TRUE(Tap(h, "Language Menu Popup/Panel/Languages/de"));
    EXPECT_FALSE(h.IsActive("Language Menu Popup"));
    EXPECT_EQ(TextAt(h, "Settings Menu/Panel/Title"), "Einstellungen");
    EXPECT_EQ(TextAt(h, "Settings Menu/Panel/Language Button/Value"), "Deutsch");
  }
  AppHarness again(dir);
  ASSERT_TRUE(OpenSettings(again));
  EXPECT_FALSE(AudioManager::IsSoundOn());
  EXPECT_EQ(AudioListener::Volume(), 0.f);
  // The expected caption is looked up in the language now in force, so this holds although the
  // restart came up in German.
  EXPECT_EQ(TextAt(again, "Settings Menu/Panel/Sound Button/Caption"), Localisation::Get("SoundOff"));
  EXPECT_EQ(TextAt(again, "Settings Menu/Panel/Music/Value"), "70%");
  EXPECT_EQ(TextAt(again, "Settings Menu/Panel/Effects/Value"), "80%");
  EXPECT_NEAR(AudioMixer::Main().GroupGain(&AudioMixer::Main().Group(AudioMixer::Effects)), 0.8f, 1e-4f);
  EXPECT_TRUE(Shown(again, "Settings Menu/Panel/Fullscreen Button/On"));
  EXPECT_TRUE(Shown(again, "Settings Menu/Panel/VSync Button/Off"));
  EXPECT_FALSE(again.Game().Render().VSync()) << "the renderer starts without vsync";
  EXPECT_EQ(Localisation::CurrentLanguage(), "de");
  EXPECT_EQ(TextAt(again, "Settings Menu/Panel/Title"), "Einstellungen");
  EXPECT_EQ(TextAt(again, "Settings Menu/Panel/Name Button/Value"), "TankAce");
  // Has to be an assertion that stops the test, because front() on an empty binding is undefined.
  ASSERT_FALSE(Input::Binding("Right").empty());
  EXPECT_EQ(Input::Binding("Right").front(), Key::L);
  // Puts the language back to English, so that German cannot carry over into later tests of the
  // same process.
  Localisation::SetLanguage("en");
  AppHarness::RemoveDataDir(dir);
}

TEST(Settings, AChangedKeyDrivesTheTankAndTheOldOneNoLonger) {
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(OpenSettings(h));
  ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Keys Button"));
  ASSERT_TRUE(Tap(h, "Key Bindings Menu/Panel/Rows/Right"));
  TapKey(h, Key::K);
  TapKey(h, Key::Escape);  // out of the keys
  TapKey(h, Key::Escape);  // out of the settings
  ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Main Menu") && !h.IsActive("Settings Menu"); }, 30));
  ASSERT_TRUE(Tap(h, "Main Menu/Play Button"));
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(h.StepUntilPlaying());
  ASSERT_TRUE(Settled(h));
  TankGame& game = *TankGame::instance;
  // With no enemies about, the distances below come from the keys alone and not from a collision
  // or a destroyed tank.
  TestLever::NoEnemies(game);
  auto x = [&] { return game.playerTankContainer->GetNode()->Position().x; };
  // Holds the key for 120 steps and then lets the tank roll out for 60, so the roll counts towards
  // this key's distance and not towards the next one's.
  auto drive = [&](Key key) {
    const float from = x();
    Input::InjectKey(key, true);
    h.Step(120);
    Input::InjectKey(key, false);
    h.Step(60);
    return x() - from;
  };
  const float withD = drive(Key::D);
  const float withK = drive(Key::K);
  EXPECT_GT(withK, 3.f) << "K, the new key, drives the tank forward";
  EXPECT_LT(withD, withK / 3) << "D drives no more";
  // The bound is relative, so a little drift on the slope does not fail the test: if K covers 12
  // units, D must stay under 4.
  AppHarness::RemoveDataDir(dir);
}

TEST(Settings, TheQuitDialogAsksOnEscAndQuitsWithTheSaveWritten) {
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  ASSERT_TRUE(h.IsActive("Main Menu"));
  TapKey(h, Key::Escape);
  ASSERT_TRUE(h.IsActive("Quit Dialog Popup"));
  ASSERT_TRUE(h.SaveScreenshot("quit-dialog.png"));
  // Staying keeps the game up.
  ASSERT_TRUE(Tap(h, "Quit Dialog Popup/Panel/Back Button"));
  EXPECT_FALSE(h.IsActive("Quit Dialog Popup"));
  EXPECT_FALSE(h.Game().App().QuitRequested());

  // Coins credited without a save of their own go to disk with the quit.
  const int coins = PlayerDataManager::GetCoins() + 321;
  // The false keeps this credit from saving by itself, which leaves the quit as the step that must
  // write it.
  PlayerDataManager::AddCoins(321, false);
  h.Step();
  // Without this check, an earlier save holding the coins would let the one after the quit pass
  // for the wrong reason.
  ASSERT_FALSE(OnDiskHolds("coins", coins)) << "the coins were saved before the quit";
  TapKey(h, Key::Escape);
  ASSERT_TRUE(Tap(h, "Quit Dialog Popup/Panel/Quit Button"));
  // Quitting is only a request at this point. The harness still runs, so the file can be examined
  // straight after the press.
  EXPECT_TRUE(h.Game().App().QuitRequested());
  EXPECT_TRUE(OnDiskHolds("coins", coins));
  AppHarness::RemoveDataDir(dir);
}

TEST(Settings, TheNameEditorRefusesNamesOfTheWrongLength) {
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(OpenSettings(h));
  ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Name Button"));
  const std::string before = TankPrefs::GetString("challengeName", "<none>");
  struct Case {
    std::string typed, shown;
    bool ok;
  };
  // Length is judged after the forbidden characters are gone, and 3 to 16 pass. "a b!" shrinks to
  // "ab" and is refused, while "<b>x</b>" shrinks to "bxb" and is accepted. The field does not cut
  // off a 17th letter; it shows it and withholds OK.
  const Case cases[] = {
      {"ab", "ab", false},
      {"a b!", "ab", false},
      {"abc", "abc", true},
      {"Jürgen_99", "Jürgen_99", true},
      {"abcdefghijklmnop", "abcdefghijklmnop", true},
      {"abcdefghijklmnopq", "abcdefghijklmnopq", false},
      {"<b>x</b>", "bxb", true},
  };
  for (const Case& c : cases) {
    ClearField(h);
    Type(h, c.typed);
    EXPECT_EQ(TextAt(h, "Name Change Popup/Panel/Name Field/Text"), c.shown + "|") << c.typed;
    // The active and the greyed OK are two separate nodes, so both are checked: exactly one may
    // show.
    EXPECT_EQ(Shown(h, "Name Change Popup/Panel/Ok Button"), c.ok) << c.typed;
    EXPECT_EQ(Shown(h, "Name Change Popup/Panel/Ok Button Disabled"), !c.ok) << c.typed;
  }
  ClearField(h);
  Type(h, "ab");
  ASSERT_TRUE(h.SaveScreenshot("name-editor-invalid.png"));
  // Pressing the greyed OK, or Return, takes nothing.
  ASSERT_TRUE(Tap(h, "Name Change Popup/Panel/Ok Button Disabled"));
  TapKey(h, Key::Return);
  EXPECT_TRUE(h.IsActive("Name Change Popup"));
  EXPECT_EQ(TankPrefs::GetString("challengeName", "<none>"), before);
  ASSERT_TRUE(Tap(h, "Name Change Popup/Panel/Back Button"));
  EXPECT_FALSE(h.IsActive("Name Change Popup"));
  EXPECT_EQ(TankPrefs::GetString("challengeName", "<none>"), before);
  AppHarness::RemoveDataDir(dir);
}

TEST(Settings, AFreshInstallWaitsOnThePrivacyNoticeUntilOk) {
  const auto dir = AppHarness::NewDataDir();
  AppHarness h(dir, /*askFirstStartQuestions=*/true);
  int agreedEvents = 0;
  // The event is static and the handler holds a reference to the local counter, so it must be
  // unsubscribed before the test ends.
  const auto id = PrivacyPolicyPopup::agreed.Subscribe([&] { ++agreedEvents; });
  ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Privacy Policy Popup"); }, 60 * 20));
  h.Step(5);
  ASSERT_TRUE(h.SaveScreenshot("privacy-notice.png"));
  // The game stands still under it.
  const double gameTime = Time::time;
  h.Step(60);
  // Exact equality is right here: at a time scale of 0, the sixty steps add nothing at all.
  EXPECT_EQ(Time::time, gameTime);
  EXPECT_EQ(Time::timeScale, 0.f);
  EXPECT_FALSE(PrivacyPolicyPopup::HasAgreed());
  ASSERT_TRUE(Tap(h, "Privacy Policy Popup/Panel/Link Button"));
  EXPECT_NE(SettingsLinks::lastOpened.find("privacy"), std::string::npos);
  ASSERT_TRUE(Tap(h, "Privacy Policy Popup/Panel/Ok Button"));
  EXPECT_FALSE(h.IsActive("Privacy Policy Popup"));
  EXPECT_TRUE(PrivacyPolicyPopup::HasAgreed());
  EXPECT_EQ(agreedEvents, 1);
  h.Step(10);
  EXPECT_EQ(Time::timeScale, 1.f);
  EXPECT_GT(Time::time, gameTime);
  // The agreement has to be on disk already, without a quit or any other action that saves.
  EXPECT_TRUE(OnDiskHolds("privacyPolicyAgreed", 1));
  PrivacyPolicyPopup::agreed.Unsubscribe(id);
}

TEST(Settings, TheLanguageListAndTheAccountSwitchesAnswerOnTheDesktop) {
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(OpenSettings(h));
  // Facebook: not on the desktop, and the switch stays off.
  ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Facebook Button"));
  EXPECT_TRUE(h.IsActive("Notice Popup"));
  EXPECT_EQ(TextAt(h, "Notice Popup/Panel/Message"), Localisation::Get("FacebookNotAvailable"));
  ASSERT_TRUE(Tap(h, "Notice Popup/Panel/Ok Button"));
  EXPECT_TRUE(Shown(h, "Settings Menu/Panel/Facebook Button/Off"));
  // The list has every shipped language; the current one cannot be pressed.
  ASSERT_TRUE(Tap(h, "Settings Menu/Panel/Language Button"));
  for (const std::string& code : Localisation::AvailableLanguages()) {
    Node* b = At(h, "Language Menu Popup/Panel/Languages/" + code);
    ASSERT_TRUE(b) << code;
    // Checks both directions: the current language's button is locked and each of the others can
    // be pressed.
    EXPECT_EQ(b->GetComponent<Button>()->IsInteractable(), code != Localisation::CurrentLanguage()) << code;
  }
  AppHarness::RemoveDataDir(dir);
}

// Every popup of the settings fits the screen with its buttons, and Esc closes it.
TEST(Settings, EveryPopupFitsTheScreenAndClosesWithTheBackKey) {
  const auto dir = ReturningPlayerDir();
  AppHarness h(dir);
  ASSERT_TRUE(Settled(h));
  struct Popup {
    const char* root;
    // A callable, because most entries open a menu by its type while one goes through the front
    // end service.
    std::function<void()> show;
  };
  const Popup popups[] = {
      {"Key Bindings Menu", [] { MenuController::ShowMenu<KeyBindingsMenu>(); }},
      {"Rating Popup", [] { MenuController::ShowMenu<RatingPopup>(); }},
      {"Store Rating Popup", [] { MenuController::ShowMenu<AndroidRatingPopup>(); }},
      {"Feedback Popup", [] { MenuController::ShowMenu<CancelRatingPopup>(); }},
      {"Facebook Popup", [] { MenuController::ShowMenu<FacebookPopup>(); }},
      {"Notification Popup", [] { MenuController::ShowMenu<NotificationPopup>(); }},
      {"Whats New Popup", [] { Services::FrontEnd().OpenWhatsNewPopup(); }},
      {"Info Popup", [] { MenuController::ShowMenu<InfoPopup>(); }},
      {"Need To Be Online Popup", [] { MenuController::ShowMenu<NeedToBeOnlineNotice>(); }},
  };
  const Rect screen{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
  for (const Popup& p : popups) {
    p.show();
    h.Step(2);
    ASSERT_TRUE(h.IsActive(p.root)) << p.root;
    std::vector<Button*> buttons;
    h.Find(p.root)->GetComponentsInChildren<Button>(buttons);
    for (Button* b : buttons) {
      const Rect r = b->GetNode()->GetComponent<RectTransform>()->ScreenRect();
      // Two opposite corners inside the screen are enough, since both shapes are upright
      // rectangles.
      EXPECT_TRUE(screen.Contains(r.Min()) && screen.Contains(r.Max())) << p.root << " " << b->GetNode()->Name();
    }
    std::string file = p.root;
    // Spaces become dashes for the file name: "Rating Popup" is saved as
    // settings-Rating-Popup.png.
    std::replace(file.begin(), file.end(), ' ', '-');
    ASSERT_TRUE(h.SaveScreenshot("settings-" + file + ".png"));
    TapKey(h, Key::Escape);
    EXPECT_FALSE(h.IsActive(p.root)) << p.root;
  }
  // After nine rounds of opening and Esc, the main menu must still be up, so no back key press
  // took more than its popup away.
  EXPECT_TRUE(h.IsActive("Main Menu"));
  AppHarness::RemoveDataDir(dir);
}

}  // namespace
}  // namespace vt
