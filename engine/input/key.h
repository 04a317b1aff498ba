#pragma once
#include <string_view>

namespace vt {

/// Keyboard keys by position; the values are USB usage codes (the same as SDL scancodes).
enum class Key : int {
  None = 0,
  A = 4, B = 5, C = 6, D = 7, E = 8, F = 9, G = 10, H = 11, I = 12, J = 13, K = 14, L = 15, M = 16,
  N = 17, O = 18, P = 19, Q = 20, R = 21, S = 22, T = 23, U = 24, V = 25, W = 26, X = 27, Y = 28, Z = 29,
  Alpha1 = 30, Alpha2 = 31, Alpha3 = 32, Alpha4 = 33, Alpha5 = 34,
  Alpha6 = 35, Alpha7 = 36, Alpha8 = 37, Alpha9 = 38, Alpha0 = 39,
  Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44,
  F1 = 58, F2 = 59, F3 = 60, F4 = 61, F5 = 62, F6 = 63, F7 = 64, F8 = 65, F9 = 66, F10 = 67, F11 = 68, F12 = 69,
  Right = 79, Left = 80, Down = 81, Up = 82,
  LeftControl = 224, LeftShift = 225, LeftAlt = 226, RightControl = 228, RightShift = 229, RightAlt = 230,
  /// The Android back key.
  AndroidBack = 270,
  /// A game controller's buttons (SDL's game controller buttons from GamepadA on), its left
  /// stick pushed past half way in each direction, and its triggers pulled past half way.
  GamepadA = 400, GamepadB = 401, GamepadX = 402, GamepadY = 403, GamepadBack = 404, GamepadGuide = 405,
  GamepadStart = 406, GamepadLeftStickPress = 407, GamepadRightStickPress = 408, GamepadLeftShoulder = 409,
  GamepadRightShoulder = 410, GamepadDpadUp = 411, GamepadDpadDown = 412, GamepadDpadLeft = 413, GamepadDpadRight = 414,
  GamepadStickLeft = 430, GamepadStickRight = 431, GamepadStickUp = 432, GamepadStickDown = 433,
  GamepadLeftTrigger = 434, GamepadRightTrigger = 435,
};
inline constexpr int kKeyCount = 512;

/// "Space", "A", "Left", "Escape", "F11"…; Key::None when unknown.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

}  // namespace vt
