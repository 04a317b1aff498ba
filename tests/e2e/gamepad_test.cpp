// A game controller through SDL's game controller API, with SDL's virtual controller standing in
// for the hardware: the pad browses and presses the menus, the stick drives, A fires, Start
// pauses and B goes back.
#include <SDL.h>

#include "app_harness.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "game/combat/weapon.h"
#include "game/shell/loading_screen.h"
#include "game/ui/menu_controller.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

using test::AppHarness;

class VirtualController {
 public:
  VirtualController() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index_ >= 0) stick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualController() {
    if (stick_) SDL_JoystickClose(stick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  bool Attached() const { return stick_ != nullptr; }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0); }
  void Axis(SDL_GameControllerAxis a, int value) { SDL_JoystickSetVirtualAxis(stick_, a, static_cast<Sint16>(value)); }
  void Press(AppHarness& h, SDL_GameControllerButton b) {
    Button(b, true);
    h.Step(2);
    Button(b, false);
    h.Step(2);
  }

 private:
  int index_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

std::string FocusedName() {
  Button* b = MenuController::instance ? MenuController::instance->Focused() : nullptr;
  return b ? b->GetNode()->Name() : "<none>";
}

TEST(Gamepad, TheControllerBrowsesTheMenusDrivesFiresAndPauses) {
  // SDL's events are pumped as in the desktop game, where the controller's come from.
  AppHarness h(std::make_shared<SessionPlayerData>(true), RenderBackend::Null, {}, true);
  VirtualController pad;
  ASSERT_TRUE(pad.Attached()) << SDL_GetError();
  ASSERT_TRUE(h.StepUntil([&] { return h.IsActive("Main Menu") && !LoadingScreen::IsLoading() && !h.OverlayShown(); }, 60 * 20));

  // The pad walks the play buttons; A presses; B comes back.
  for (int i = 0; i < 4; ++i) pad.Press(h, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(FocusedName(), "Classic Button");
  pad.Press(h, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(h.IsActive("Classic Mode Menu"));
  pad.Press(h, SDL_CONTROLLER_BUTTON_B);
  ASSERT_TRUE(h.IsActive("Main Menu"));
  // The stick moves the focus too, one step per push, back up to the adventure's Play.
  auto pushUp = [&] {
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32000);
    h.Step(3);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    h.Step(2);
  };
  for (int i = 0; i < 5 && FocusedName() != "Play Button"; ++i) {
    const std::string before = FocusedName();
    pushUp();
    ASSERT_NE(FocusedName(), before);
  }
  ASSERT_EQ(FocusedName(), "Play Button");
  pad.Press(h, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(h.PlayFromGarage());
  ASSERT_TRUE(h.StepUntilPlaying());
  ASSERT_TRUE(h.StepUntil([] { return !LoadingScreen::IsLoading(); }, 300));
  h.Step(30);

  // The stick drives.
  TankContainer& tank = *TankGame::instance->playerTankContainer;
  const float x0 = tank.GetNode()->Position().x;
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  h.Step(90);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_GT(tank.GetNode()->Position().x, x0 + 2);
  // A fires: the weapon goes into its reload.
  Weapon* weapon = tank.GetNode()->GetComponentInChildren<Weapon>(true);
  ASSERT_NE(weapon, nullptr);
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(h.StepUntil([&] { return weapon->ReloadTime > 0; }, 60));
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  h.Step(2);
  EXPECT_FALSE(h.IsActive("Pause Menu")) << "firing with A presses nothing on the HUD";

  // Start pauses; B resumes.
  pad.Press(h, SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(h.IsActive("Pause Menu"));
  EXPECT_EQ(Time::timeScale, 0.f);
  pad.Press(h, SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(h.IsActive("Pause Menu"));
  EXPECT_EQ(Time::timeScale, 1.f);
}

}  // namespace
}  // namespace vt
