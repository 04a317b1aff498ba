#pragma once
#include <map>
#include <string>

#include "engine/math/color.h"
#include "engine/math/vec2.h"

namespace vt {

/// How a match reads at a glance (assets/ui/match_markers.json): the health bar over each
/// vehicle, the marker over the player's tank, and the arrows at the screen's edges for shots
/// and enemies just out of sight. Read once; a missing or broken file keeps the defaults.
struct MatchMarkers {
  struct HealthBar {
    float width = 1.6f, height = 0.2f, border = 0.05f;
    /// How far above the ground line the bar stays, however deep its vehicle sits.
    float groundClearance = 0.5f;
    Color full = Color::Green(), half = Color::Yellow(), low = Color::Red(), blink = Color::White();
    Color back = Color::Black();
  } healthBar;
  struct PlayerMarker {
    std::string art = "ui/playerMarker";
    Vec2 size{0.7f, 0.55f};
    float above = 0.5f;  // over the top of the health bar
    Color color = Color::White();
  } playerMarker;
  struct EdgeIndicator {
    std::string art = "ui/edgeArrow";
    Vec2 size{0.7f, 0.7f};
    float inset = 0.6f;  // from the view's edge to the arrow's centre
    float reach = 10;    // how far out of view something still gets an arrow
    int count = 8;
    Color enemyColor = Color::Red(), shotColor = Color::Yellow();
  } edgeIndicator;
  /// The on-screen pads (assets/ui/touch_pads.json): where each sits and how faint they are.
  struct TouchPads {
    struct Pad {
      Vec2 anchor, position, size;
    };
    std::map<std::string, Pad> pads;
    Color ring{0.05f, 0.05f, 0.08f, 0.45f}, face{1, 1, 1, 0.22f};
    float glyphAlpha = 0.9f;
    /// The pad of that name, or `fallback` when the file does not place it.
    Pad Get(const std::string& name, Pad fallback) const {
      auto it = pads.find(name);
      return it != pads.end() ? it->second : fallback;
    }
  } touchPads;

  static const MatchMarkers& Get();
};

}  // namespace vt
