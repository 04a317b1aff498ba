#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rect.h"
#include "engine/math/vec2.h"

namespace vt {

/// A picture: an SVG asset (rasterised at the size it is drawn) or decoded pixels (a
/// downloaded image). Sprites live for the whole run; they are shared by name.
class Sprite {
 public:
  /// The sprite of an SVG under assets/art ("levels/level1/ground" or ".../ground.svg"),
  /// loaded once and shared. Null (logged once) when the file is missing.
  static Sprite* Load(std::string_view name);
  /// A sprite from SVG text, kept under `name` (tests and generated art).
  static Sprite* FromSvg(std::string name, std::string svgText, float pixelsPerUnit = 100);
  /// A sprite from encoded image bytes (PNG, JPEG); null when they do not decode.
  static Sprite* FromImageBytes(std::string name, const std::string& bytes, float pixelsPerUnit = 100);
  /// A plain white square, for colour-only panels and particles.
  static Sprite* White();
  /// Draws the sprites whose names start with `prefix` when no file under assets/art holds
  /// them: `svgFor` gets the rest of the name and returns SVG text (none: the sprite is missing).
  static void AddGenerator(std::string prefix, std::function<std::optional<std::string>(std::string_view)> svgFor);

  const std::string& Name() const { return name_; }
  /// The authored size in pixels (the SVG's width and height).
  Vec2 PixelSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  /// The authored size in world units.
  Vec2 WorldSize() const { return PixelSize() / pixelsPerUnit; }
  bool IsVector() const { return !svg_.empty(); }
  uint32_t Id() const { return id_; }
  const std::string& SvgText() const { return svg_; }
  /// RGBA bytes of a decoded image (empty for vector sprites).
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  float pixelsPerUnit = 100;
  /// The point the sprite turns and stands on, 0…1 of its size from the bottom-left.
  Vec2 pivot{0.5f, 0.5f};

  Sprite(std::string name, int width, int height);
  Sprite(Sprite&&) = default;
  Sprite& operator=(Sprite&&) = default;

 private:
  std::string name_;
  int width_ = 0, height_ = 0;
  std::string svg_;
  std::vector<uint8_t> pixels_;
  uint32_t id_ = 0;
};

}  // namespace vt
