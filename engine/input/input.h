#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"
#include "engine/math/vec2.h"

namespace vt {

/// A mouse or a finger. Positions are screen pixels from the bottom-left, y up.
struct Pointer {
  int id = 0;
  Vec2 position;
  /// Movement since the last frame.
  Vec2 delta;
  Vec2 pressPosition;
  bool pressed = false;
  /// Went down / up during this frame (both, for a tap inside one frame).
  bool down = false;
  bool up = false;
};

/// One pointer change, in the order it happened this frame.
struct PointerEvent {
  enum class Type { Down, Move, Up };
  int id = 0;
  Type type = Type::Move;
  Vec2 position;
};

/// This frame's keyboard and pointers. Filled once per frame by InputSystem from SDL
/// events and from what tests inject; read anywhere.
class Input {
 public:
  /// The mouse's pointer id; fingers use their own ids (0 and up).
  static constexpr int kMouseId = -1;

  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool AnyKeyDown();

  /// Actions: names bound to keys ("Left", "Right", "Fire", "Booster", "Pause", "Back"); a game
  /// controller's buttons and stick count too, through a fixed binding of their own.
  static bool GetAction(std::string_view action);
  static bool GetActionDown(std::string_view action);
  static bool GetActionUp(std::string_view action);
  static void Bind(std::string action, std::vector<Key> keys);
  static const std::vector<Key>& Binding(std::string_view action);
  /// Overrides bindings from JSON `{"Fire": ["Space", "Return"], …}`; false (and nothing
  /// changed) when the text does not parse. Unknown key names are skipped with a log line.
  static bool LoadBindings(const std::string& jsonText);
  static void ResetBindings();

  /// The device back key went down this frame (Escape, the Android back key or a game
  /// controller's B).
  static bool BackKeyDown();
  /// The first key (lowest code) that went down this frame, or Key::None.
  static Key FirstKeyDown();

  /// Text typed this frame (UTF-8, as the keyboard layout and input method produced it).
  static const std::string& TextTyped() { return text_; }
  /// Whether a text field takes typing now (SDL then sends text events).
  static bool TextInputActive() { return textInputActive_; }
  static void SetTextInputActive(bool active);

  static int PointerCount() { return static_cast<int>(pointers_.size()); }
  static const Pointer& GetPointer(int index) { return pointers_[static_cast<size_t>(index)]; }
  /// The pointer with this id, or null when it is not known.
  static const Pointer* FindPointer(int id);
  static const std::vector<PointerEvent>& PointerEvents() { return events_; }
  static Vec2 MousePosition();
  /// Left mouse button (or the first finger).
  static bool GetMouseButton() { return mousePressed_; }

  // Feeding: queued events are applied at the start of the next frame's input.
  static void InjectKey(Key key, bool pressed);
  static void InjectPointer(int id, Vec2 screenPosition, bool pressed);
  /// A press and release at one point in the same frame.
  static void InjectTap(Vec2 screenPosition, int id = kMouseId);
  /// Typed text, as a keyboard's text event brings it.
  static void InjectText(std::string_view utf8);

  /// Starts a frame: clears this frame's edges, then applies the queued events.
  static void BeginFrame();
  /// Forgets every key, pointer and queued event (bindings stay).
  static void Reset();

 private:
  struct Queued {
    bool isKey;
    Key key;
    bool pressed;
    int id;
    Vec2 position;
    std::string text;  // typed text when neither a key nor a pointer
  };
  static void Apply(const Queued& q);
  static Pointer& PointerFor(int id);
  static inline std::vector<Pointer> pointers_;
  static inline std::vector<PointerEvent> events_;
  static inline std::vector<Queued> queue_;
  static inline std::vector<Queued> applying_;
  static inline bool mousePressed_ = false;
  static inline std::string text_;
  static inline bool textInputActive_ = false;
};


}  // namespace vt
