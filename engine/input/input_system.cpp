#include "engine/input/input_system.h"

#include <SDL.h>

#include "engine/app/application.h"
#include "engine/input/input.h"

namespace vt {

static_assert(static_cast<int>(Key::A) == SDL_SCANCODE_A);
static_assert(static_cast<int>(Key::Space) == SDL_SCANCODE_SPACE);
static_assert(static_cast<int>(Key::Escape) == SDL_SCANCODE_ESCAPE);
static_assert(static_cast<int>(Key::F11) == SDL_SCANCODE_F11);
static_assert(static_cast<int>(Key::Left) == SDL_SCANCODE_LEFT);
static_assert(static_cast<int>(Key::AndroidBack) == SDL_SCANCODE_AC_BACK);
static_assert(static_cast<int>(Key::RightAlt) == SDL_SCANCODE_RALT);

InputSystem::InputSystem(bool pumpSdlEvents) : pump_(pumpSdlEvents) {
  if (!pump_) return;
  // Controllers are read with the window in the background too: the player may be on a couch.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

InputSystem::~InputSystem() {
  if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputSystem::ProcessInput() {
  if (pump_) Pump();
  Input::BeginFrame();
}

namespace {
// SDL counts window pixels from the top; Input counts from the bottom.
// A stick or trigger counts as pushed past half way, and as let go below a third: the gap
// keeps a resting thumb from flickering a direction on and off.
constexpr int kAxisPushed = 16384;
constexpr int kAxisReleased = 10923;

Key ControllerButtonKey(int button) { return static_cast<Key>(static_cast<int>(Key::GamepadA) + button); }

Vec2 FromWindow(Uint32 windowId, float x, float y) {
  int w = 0, h = 0;
  SDL_Window* win = SDL_GetWindowFromID(windowId);
  if (win) SDL_GetWindowSize(win, &w, &h);
  // The renderer may draw at a higher pixel density than the window's points.
  int pw = w, ph = h;
  if (SDL_Renderer* r = win ? SDL_GetRenderer(win) : nullptr) SDL_GetRendererOutputSize(r, &pw, &ph);
  const float sx = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.f;
  const float sy = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.f;
  return {x * sx, static_cast<float>(ph) - y * sy};
}
}  // namespace

void InputSystem::Pump() {
  // SDL sends text events only while asked to (an input method may show its own window).
  if (Input::TextInputActive() != (SDL_IsTextInputActive() == SDL_TRUE)) {
    if (Input::TextInputActive()) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (auto* app = Application::Current()) app->Quit();
        break;
      case SDL_WINDOWEVENT:
        // A game the player is not looking at waits for them: minimised or left, it pauses.
        if (auto* app = Application::Current()) {
          switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_FOCUS_LOST: app->SetPaused(true); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED: app->SetPaused(false); break;
            default: break;
          }
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.scancode == SDL_SCANCODE_F11) {
          if (SDL_Window* w = SDL_GetWindowFromID(e.key.windowID)) {
            const bool fs = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(w, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          }
        }
        if (e.key.keysym.scancode < kKeyCount) Input::InjectKey(static_cast<Key>(e.key.keysym.scancode), down);
        break;
      }
      case SDL_TEXTINPUT:
        if (Input::TextInputActive()) Input::InjectText(e.text.text);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::InjectPointer(Input::kMouseId, FromWindow(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                             e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const bool held = (e.motion.state & SDL_BUTTON_LMASK) != 0;
        Input::InjectPointer(Input::kMouseId, FromWindow(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), held);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // Opened here and closed by SDL with the subsystem; SDL keeps the handle for the index.
        if (controllers_) SDL_GameControllerOpen(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(c);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MISC1)
          Input::InjectKey(ControllerButtonKey(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        OnControllerAxis(e.caxis.axis, e.caxis.value);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // Touch positions are 0…1 of the window.
        SDL_Window* win = SDL_GetMouseFocus();
        int w = 1280, h = 720;
        if (win) {
          if (SDL_Renderer* r = SDL_GetRenderer(win)) SDL_GetRendererOutputSize(r, &w, &h);
          else SDL_GetWindowSize(win, &w, &h);
        }
        const Vec2 p{e.tfinger.x * static_cast<float>(w), (1.f - e.tfinger.y) * static_cast<float>(h)};
        Input::InjectPointer(static_cast<int>(e.tfinger.fingerId & 0x7FFFFFFF), p, e.type != SDL_FINGERUP);
        break;
      }
      default:
        break;
    }
  }
}

void InputSystem::OnControllerAxis(int axis, int value) {
  // [axis][0] is the negative direction (left, up), [axis][1] the positive one; triggers only pull.
  static constexpr Key kKeys[6][2] = {{Key::GamepadStickLeft, Key::GamepadStickRight},
                                      {Key::GamepadStickUp, Key::GamepadStickDown},
                                      {Key::None, Key::None},
                                      {Key::None, Key::None},
                                      {Key::None, Key::GamepadLeftTrigger},
                                      {Key::None, Key::GamepadRightTrigger}};
  if (axis < 0 || axis >= 6) return;
  for (int side = 0; side < 2; ++side) {
    const Key key = kKeys[axis][side];
    if (key == Key::None) continue;
    const int push = side == 0 ? -value : value;
    bool& held = axisHeld_[axis][side];
    const bool now = held ? push > kAxisReleased : push > kAxisPushed;
    if (now != held) Input::InjectKey(key, now);
    held = now;
  }
}

}  // namespace vt
