/*
 * Collects key, pointer and text changes in one queue and turns them into a per-frame snapshot.
 * BeginFrame drops the last frame's edges and replays the queue in order through Apply, so what
 * the getters report changes only there or in Reset. Key state sits in arrays indexed by key code,
 * while pointers, events and text sit in Input's static members. Actions hold no state of their
 * own: each query looks the name up in the rebindable table, then in the fixed controller table,
 * and tests the keys found. Nothing locks, so feeding and reading belong on one thread.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace vt {
namespace {
// gHeld carries over from frame to frame; gDown and gUp hold one frame's edges and are zeroed by
// BeginFrame.
std::array<uint8_t, kKeyCount> gHeld{}, gDown{}, gUp{};
bool gAnyDown = false;

// Keeps array accesses in bounds: a code outside 0 to 511 falls back to slot 0, that of Key::None.
int Index(Key k) {
  int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount ? i : 0;
}

using BindingTable = std::map<std::string, std::vector<Key>, std::less<>>;
// Builds a fresh table on each call, so ResetBindings can restore the defaults whatever was bound
// since.
BindingTable DefaultBindings() {
  return {
      {"Left", {Key::A, Key::Left}},
      {"Right", {Key::D, Key::Right}},
      {"Fire", {Key::Space}},
      {"Booster", {Key::B}},
      {"Pause", {Key::P}},
      {"Back", {Key::Escape, Key::AndroidBack}},
  };
}
// A game controller's share of the actions: fixed, so a player rebinding the keyboard keeps the
// pad. In menus the pad or the stick moves between buttons and A presses.
const BindingTable& GamepadBindings() {
  static const BindingTable table = {
      {"Left", {Key::GamepadDpadLeft, Key::GamepadStickLeft}},
      {"Right", {Key::GamepadDpadRight, Key::GamepadStickRight}},
      {"Fire", {Key::GamepadA, Key::GamepadRightTrigger}},
      {"Booster", {Key::GamepadX, Key::GamepadRightShoulder}},
      {"Pause", {Key::GamepadStart}},
      {"Back", {Key::GamepadB}},
      {"MenuNext", {Key::GamepadDpadDown, Key::GamepadDpadRight, Key::GamepadStickDown, Key::GamepadStickRight}},
      {"MenuPrevious", {Key::GamepadDpadUp, Key::GamepadDpadLeft, Key::GamepadStickUp, Key::GamepadStickLeft}},
      {"MenuPress", {Key::GamepadA}},
  };
  return table;
}
// The caller passes the state test, so held, down and up share one walk. Edges count per key, not
// per action: with Space held, pressing GamepadA makes GetActionDown("Fire") true again.
template <typename Pressed>
bool AnyBound(std::string_view action, Pressed pressed) {
  for (Key k : Input::Binding(action))
    if (pressed(k)) return true;
  if (auto it = GamepadBindings().find(action); it != GamepadBindings().end())
    for (Key k : it->second)
      if (pressed(k)) return true;
  return false;
}
// Built on first use, so it does not depend on the order in which static objects are initialised.
BindingTable& Bindings() {
  static BindingTable table = DefaultBindings();
  return table;
}
// Gives Binding something to return by reference for an unknown action.
const std::vector<Key> kNoKeys;

struct KeyNameEntry {
  Key key;
  std::string_view name;
};
// Read in both directions, by KeyFromName and KeyName. LoadBindings accepts exactly these
// spellings, so renaming an entry makes existing binding texts lose that key.
constexpr KeyNameEntry kNames[] = {
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"}, {Key::G, "G"},
    {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"}, {Key::M, "M"}, {Key::N, "N"},
    {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"}, {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"},
    {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"}, {Key::Y, "Y"}, {Key::Z, "Z"},
    {Key::Alpha1, "1"}, {Key::Alpha2, "2"}, {Key::Alpha3, "3"}, {Key::Alpha4, "4"}, {Key::Alpha5, "5"},
    {Key::Alpha6, "6"}, {Key::Alpha7, "7"}, {Key::Alpha8, "8"}, {Key::Alpha9, "9"}, {Key::Alpha0, "0"},
    {Key::Return, "Return"}, {Key::Escape, "Escape"}, {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},
    {Key::Space, "Space"}, {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"}, {Key::F4, "F4"}, {Key::F5, "F5"},
    {Key::F6, "F6"}, {Key::F7, "F7"}, {Key::F8, "F8"}, {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"},
    {Key::F12, "F12"}, {Key::Right, "Right"}, {Key::Left, "Left"}, {Key::Down, "Down"}, {Key::Up, "Up"},
    {Key::LeftControl, "LeftControl"}, {Key::LeftShift, "LeftShift"}, {Key::LeftAlt, "LeftAlt"},
    {Key::RightControl, "RightControl"}, {Key::RightShift, "RightShift"}, {Key::RightAlt, "RightAlt"},
    {Key::AndroidBack, "AndroidBack"},
    {Key::GamepadA, "GamepadA"}, {Key::GamepadB, "GamepadB"}, {Key::GamepadX, "GamepadX"}, {Key::GamepadY, "GamepadY"},
    {Key::GamepadBack, "GamepadBack"}, {Key::GamepadGuide, "GamepadGuide"}, {Key::GamepadStart, "GamepadStart"},
    {Key::GamepadLeftStickPress, "GamepadLeftStickPress"}, {Key::GamepadRightStickPress, "GamepadRightStickPress"},
    {Key::GamepadLeftShoulder, "GamepadLeftShoulder"}, {Key::GamepadRightShoulder, "GamepadRightShoulder"},
    {Key::GamepadDpadUp, "GamepadDpadUp"}, {Key::GamepadDpadDown, "GamepadDpadDown"},
    {Key::GamepadDpadLeft, "GamepadDpadLeft"}, {Key::GamepadDpadRight, "GamepadDpadRight"},
    {Key::GamepadStickLeft, "GamepadStickLeft"}, {Key::GamepadStickRight, "GamepadStickRight"},
    {Key::GamepadStickUp, "GamepadStickUp"}, {Key::GamepadStickDown, "GamepadStickDown"},
    {Key::GamepadLeftTrigger, "GamepadLeftTrigger"}, {Key::GamepadRightTrigger, "GamepadRightTrigger"},
};
}  // namespace

// The match is exact, including case: "space" gives Key::None.
Key KeyFromName(std::string_view name) {
  for (const auto& e : kNames)
    if (e.name == name) return e.key;
  return Key::None;
}

std::string_view KeyName(Key key) {
  for (const auto& e : kNames)
    if (e.key == key) return e.name;
  return "None";
}

bool Input::GetKey(Key key) { return gHeld[static_cast<size_t>(Index(key))] != 0; }
bool Input::GetKeyDown(Key key) { return gDown[static_cast<size_t>(Index(key))] != 0; }
bool Input::GetKeyUp(Key key) { return gUp[static_cast<size_t>(Index(key))] != 0; }
bool Input::AnyKeyDown() { return gAnyDown; }

// The reference points into the live table, so don't hold it across Bind or ResetBindings.
const std::vector<Key>& Input::Binding(std::string_view action) {
  auto& t = Bindings();
  auto it = t.find(action);
  return it == t.end() ? kNoKeys : it->second;
}
bool Input::GetAction(std::string_view action) { return AnyBound(action, [](Key k) { return GetKey(k); }); }
bool Input::GetActionDown(std::string_view action) { return AnyBound(action, [](Key k) { return GetKeyDown(k); }); }
bool Input::GetActionUp(std::string_view action) { return AnyBound(action, [](Key k) { return GetKeyUp(k); }); }
// Replaces the whole key list, or adds the action if it is new; the controller's keys are
// unaffected.
void Input::Bind(std::string action, std::vector<Key> keys) { Bindings()[std::move(action)] = std::move(keys); }
void Input::ResetBindings() { Bindings() = DefaultBindings(); }

bool Input::LoadBindings(const std::string& jsonText) {
  auto j = nlohmann::json::parse(jsonText, nullptr, false);
  // With exceptions turned off, a failed parse yields a discarded value, which is not an object;
  // valid JSON of another kind, such as an array, is refused here too.
  if (!j.is_object()) {
    Log::Warn("key bindings do not parse; keeping the current ones");
    return false;
  }
  for (auto& [action, keys] : j.items()) {
    // A value that is not an array leaves that action as it was, as does leaving the action out of
    // the text.
    if (!keys.is_array()) continue;
    std::vector<Key> list;
    for (auto& k : keys) {
      Key key = k.is_string() ? KeyFromName(k.get<std::string>()) : Key::None;
      if (key == Key::None) Log::Warn("key binding {}: unknown key {}", action, k.dump());
      else list.push_back(key);
    }
    // {"Fire": ["Space", "Foo"]} binds Fire to Space alone, after a warning about "Foo".
    Bind(action, std::move(list));
  }
  return true;
}

bool Input::BackKeyDown() { return GetKeyDown(Key::Escape) || GetKeyDown(Key::AndroidBack) || GetKeyDown(Key::GamepadB); }

Key Input::FirstKeyDown() {
  if (!gAnyDown) return Key::None;
  // Starts at 1 to pass over Key::None. With A (4) and Space (44) both down, A is returned.
  for (int i = 1; i < kKeyCount; ++i)
    if (gDown[static_cast<size_t>(i)]) return static_cast<Key>(i);
  return Key::None;
}

void Input::SetTextInputActive(bool active) { textInputActive_ = active; }

void Input::InjectText(std::string_view utf8) {
  Queued q{false, Key::None, false, 0, {}, std::string(utf8)};
  queue_.push_back(std::move(q));
}

// The result points into pointers_, which BeginFrame and Reset shrink and a new pointer may
// reallocate, so use it within the frame.
const Pointer* Input::FindPointer(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

Vec2 Input::MousePosition() {
  const Pointer* p = FindPointer(kMouseId);
  // Without a mouse, the pointer known longest stands in for it.
  if (!p && !pointers_.empty()) p = &pointers_.front();
  return p ? p->position : Vec2{};
}

void Input::InjectKey(Key key, bool pressed) { queue_.push_back({true, key, pressed, 0, {}, {}}); }
void Input::InjectPointer(int id, Vec2 screenPosition, bool pressed) {
  queue_.push_back({false, Key::None, pressed, id, screenPosition, {}});
}
// Both changes land in the same BeginFrame, so a pointer that was not pressed ends with down and
// up set and pressed false.
void Input::InjectTap(Vec2 screenPosition, int id) {
  InjectPointer(id, screenPosition, true);
  InjectPointer(id, screenPosition, false);
}

Pointer& Input::PointerFor(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return p;
  Pointer p;
  p.id = id;
  pointers_.push_back(p);
  return pointers_.back();
}

void Input::Apply(const Queued& q) {
  // Text entries also have isKey false, so they must be picked out before the pointer branch.
  if (!q.text.empty()) {
    text_ += q.text;
    return;
  }
  if (q.isKey) {
    const size_t i = static_cast<size_t>(Index(q.key));
    // Only a real change makes an edge, so a repeated press is ignored. Press and release in one
    // frame leave gDown and gUp set but gHeld clear.
    if (q.pressed && !gHeld[i]) {
      gDown[i] = 1;
      gAnyDown = true;
    }
    if (!q.pressed && gHeld[i]) gUp[i] = 1;
    gHeld[i] = q.pressed ? 1 : 0;
    return;
  }
  Pointer& p = PointerFor(q.id);
  const Vec2 before = p.position;
  // A pointer still at its defaults has no earlier position to move from. A first touch at (300,
  // 200) keeps a zero delta; moving on to (310, 200) then adds (10, 0).
  const bool fresh = !p.pressed && !p.down && !p.up && p.delta == Vec2{} && before == Vec2{};
  p.position = q.position;
  // Adds up, since several moves may arrive in one frame.
  if (!fresh) p.delta += q.position - before;
  PointerEvent e;
  e.id = q.id;
  e.position = q.position;
  if (q.pressed && !p.pressed) {
    p.pressed = p.down = true;
    p.pressPosition = q.position;
    e.type = PointerEvent::Type::Down;
  } else if (!q.pressed && p.pressed) {
    p.pressed = false;
    p.up = true;
    e.type = PointerEvent::Type::Up;
  } else {
    e.type = PointerEvent::Type::Move;
    // Nothing changed, so no Move event is sent.
    if (q.position == before) return;
  }
  events_.push_back(e);
  if (q.id == kMouseId || q.id == 0) mousePressed_ = p.pressed;
}

void Input::BeginFrame() {
  gDown.fill(0);
  gUp.fill(0);
  gAnyDown = false;
  events_.clear();
  text_.clear();
  // Fingers that lifted last frame are gone; the mouse stays, hovering.
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                 [](const Pointer& p) { return p.up && !p.pressed && p.id != kMouseId; }),
                  pointers_.end());
  // Must come after the erase, which still reads last frame's up flags.
  for (auto& p : pointers_) {
    p.down = p.up = false;
    p.delta = {};
  }
  // Events injected while applying (none today) wait for the next frame.
  applying_.swap(queue_);
  queue_.clear();
  // Queue order matters: a press followed by a release gives both edges.
  for (const auto& q : applying_) Apply(q);
  applying_.clear();
}

// Acts at once and raises no up edges or Up events. A key still physically held reads as released
// until its next press arrives.
void Input::Reset() {
  gHeld.fill(0);
  gDown.fill(0);
  gUp.fill(0);
  gAnyDown = false;
  pointers_.clear();
  events_.clear();
  queue_.clear();
  mousePressed_ = false;
  text_.clear();
  textInputActive_ = false;
}

}  // namespace vt
