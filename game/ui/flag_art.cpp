/*
 * Turns a country code into SVG text for the sprite loader. The generator set up by Install passes
 * "flags/" names to Svg, which looks for a picture in the system's flag folder and redraws its
 * pixels as rectangles. If the folder or the picture is missing, or the picture cannot be decoded,
 * Svg draws a lettered badge instead, so a caller gets an image for any code. Nothing is cached
 * here: each call searches the folders and decodes again.
 */
#include "game/ui/flag_art.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/render/sprite.h"

namespace vt {

namespace {
constexpr const char* kSetFolder = "flags/countries/16x11";

std::vector<std::filesystem::path> DataDirs() {
  // The XDG data folders, as the desktop looks for shared pictures.
  std::vector<std::filesystem::path> dirs;
  // Unset and empty mean the same here: both fall back to the two standard folders.
  const char* xdg = std::getenv("XDG_DATA_DIRS");
  std::string list = xdg && *xdg ? xdg : "/usr/local/share:/usr/share";
  std::stringstream in(list);
  // The list's order is kept because SystemFolder takes the first match; empty entries, as in
  // "a::b", are dropped.
  for (std::string d; std::getline(in, d, ':');)
    if (!d.empty()) dirs.emplace_back(d);
  return dirs;
}

// 5×7 capitals, a row of bits each (the SVG loader draws no text).
const std::map<char, std::array<uint8_t, 7>>& Glyphs() {
  // Bit 4 is the leftmost column and bit 0 the rightmost. '?' has to stay in the table, since
  // Badge falls back to it and looks it up with at(), which throws on a missing key.
  static const std::map<char, std::array<uint8_t, 7>> glyphs = {
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {'?', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100}},
  };
  return glyphs;
}

std::string Hex(uint8_t r, uint8_t g, uint8_t b) {
  // Exactly "#rrggbb" and its terminator: 7 + 1 bytes.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

// One rectangle per run of equal pixels in a row, reaching half a pixel into the next run and
// row: those are drawn after it and cover the overlap, so no seam shows when it is scaled.
std::optional<std::string> PixelSvg(const std::filesystem::path& png) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return std::nullopt;
  // RGBA32 fixes the byte order in memory as red, green, blue, alpha on any machine, which the
  // p[0] to p[3] reads below rely on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return std::nullopt;
  // Only the nominal size grows: a 16×11 picture becomes 64×44, the badge's size, while the
  // viewBox keeps the rectangles in source pixels.
  constexpr int kScale = 4;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << rgba->w * kScale << "\" height=\"" << rgba->h * kScale
      << "\" viewBox=\"0 0 " << rgba->w << ' ' << rgba->h << "\" shape-rendering=\"crispEdges\">";
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are stepped by pitch, not by width * 4, because a surface may pad its rows.
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w;) {
      const uint8_t* p = row + x * 4;
      int run = 1;
      while (x + run < rgba->w && std::equal(p, p + 4, row + (x + run) * 4)) ++run;
      // Alpha is only tested for zero, so a half-transparent pixel is drawn solid. A run of 5
      // pixels from x = 3 is drawn 5.5 wide and the next run starts at x = 8, over the extra half.
      if (p[3] > 0)
        svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run + 0.5 << "\" height=\"1.5\" fill=\""
            << Hex(p[0], p[1], p[2]) << "\"/>";
      x += run;
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  svg << "</svg>";
  return svg.str();
}
}  // namespace

std::optional<std::filesystem::path> FlagArt::SystemFolder() {
  for (const auto& d : DataDirs()) {
    // With the error code, a folder that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_directory(d / kSetFolder, ec)) return d / kSetFolder;
  }
  return std::nullopt;
}

std::string FlagArt::Badge(std::string_view code) {
  std::string letters;
  for (char c : code) letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Anything but two characters with glyphs becomes a single "?", so "unknown" and "d1" both end
  // there.
  if (letters.size() != 2 || !Glyphs().count(letters[0]) || !Glyphs().count(letters[1])) letters = "?";
  // A flag-shaped plate with the code in block capitals, 3 units per glyph pixel.
  constexpr int kPixel = 3;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"44\" viewBox=\"0 0 64 44\">"
      << "<rect x=\"2\" y=\"2\" width=\"60\" height=\"40\" rx=\"6\" fill=\"#3a4058\" stroke=\"#1d1a26\" stroke-width=\"3\"/>";
  // Glyphs are 5 pixels wide with 2 between them. Two letters take 2 * 15 + 6 = 36 units and start
  // at (64 - 36) / 2 = 14; a lone "?" takes 15 and starts at 24.
  const int width = static_cast<int>(letters.size()) * 5 * kPixel + (static_cast<int>(letters.size()) - 1) * 2 * kPixel;
  int left = (64 - width) / 2;
  for (char c : letters) {
    const auto& rows = Glyphs().at(c);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 5; ++x)
        if (rows[static_cast<size_t>(y)] & (1 << (4 - x)))
          svg << "<rect x=\"" << left + x * kPixel << "\" y=\"" << 11 + y * kPixel << "\" width=\"" << kPixel << "\" height=\""
              << kPixel << "\" fill=\"#ffffff\"/>";
    left += 7 * kPixel;
  }
  svg << "</svg>";
  return svg.str();
}

std::string FlagArt::Svg(std::string_view code) {
  // Only the first flag folder found is tried; a code missing there goes straight to the badge.
  if (const auto folder = SystemFolder())
    if (auto svg = PixelSvg(*folder / (std::string(code) + ".png"))) return *svg;
  return Badge(code);
}

void FlagArt::Install() {
  Sprite::AddGenerator("flags/", [](std::string_view name) -> std::optional<std::string> { return Svg(name); });
}

}  // namespace vt
