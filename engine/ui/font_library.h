#pragma once
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace vt {

/// DejaVu Sans, found at run time through fontconfig (never shipped with the game), opened
/// once per weight and pixel size; characters DejaVu lacks (CJK, Thai, ...) come from the
/// font fontconfig names for them. VANTORRA_FONT_DIR names a folder holding DejaVuSans.ttf
/// instead.
class FontLibrary {
 public:
  /// Null (logged once) when the fonts are not installed.
  static TTF_Font* Get(bool bold, int pixelSize);
  /// The font that draws `codePoint`: the main one when it has the glyph, else the system's
  /// fallback for that character, else the main one (which draws its missing-glyph box).
  static TTF_Font* ForCodePoint(bool bold, int pixelSize, char32_t codePoint);
};

}  // namespace vt
