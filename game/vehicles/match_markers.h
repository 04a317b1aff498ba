#pragma once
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

  static const MatchMarkers& Get();
};

}  // namespace vt
