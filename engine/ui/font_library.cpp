/*
 * Finds and opens the fonts for text: DejaVu Sans in two weights, and other fonts for characters
 * it lacks. The first request runs Ready, which starts SDL_ttf and fontconfig and locates the main
 * files. Get then serves the main font, and ForCodePoint asks fontconfig for a substitute when a
 * glyph is missing. Opened fonts and substitute lookups are kept in one shared Fonts object,
 * failures included, so repeated requests stay cheap.
 */
#include "engine/ui/font_library.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "engine/core/log.h"

namespace vt {
namespace {
namespace fs = std::filesystem;

// The file fontconfig matches for a pattern, or empty.
std::string Match(FcPattern* pattern) {
  // Takes over `pattern` and destroys it before returning, so callers must not use or free it
  // afterwards.
  std::string file;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    // The path belongs to `match`, so it is copied into `file` before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// DejaVu Sans of one weight. Fontconfig answers every question with some font: only a
// DejaVu file counts, so a system without it reports the missing package.
std::string MainFontFile(bool bold) {
  const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  // When this variable is set, fontconfig isn't asked for the main fonts: a file missing from that
  // folder gives an empty name.
  if (const char* dir = std::getenv("VANTORRA_FONT_DIR"); dir && *dir) {
    std::error_code ec;
    const fs::path file = fs::path(dir) / name;
    return fs::exists(file, ec) ? file.string() : std::string();
  }
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(bold ? "DejaVu Sans:bold" : "DejaVu Sans"));
  const std::string file = p ? Match(p) : std::string();
  return fs::path(file).filename().string().rfind("DejaVuSans", 0) == 0 ? file : std::string();
}

std::string FallbackFile(bool bold, char32_t codePoint) {
  FcPattern* p = FcPatternCreate();
  FcCharSet* chars = FcCharSetCreate();
  FcCharSetAddChar(chars, codePoint);
  FcPatternAddCharSet(p, FC_CHARSET, chars);
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  // The pattern holds its own reference to the set, so this one can be released before matching.
  FcCharSetDestroy(chars);
  return Match(p);
}

struct Fonts {
  bool ready = false, warned = false;
  std::string main[2];
  std::map<std::pair<std::string, int>, TTF_Font*> open;  // by file and size
  std::unordered_map<char32_t, std::string> fallback[2];  // by character: "" when none has it
};

Fonts& F() {
  static Fonts f;
  return f;
}

bool Ready() {
  Fonts& f = F();
  if (f.ready) return !f.main[0].empty();
  // Set before the work so that a failed setup isn't retried and logged on each request; main[0]
  // stays empty then, and later calls return false.
  f.ready = true;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error("text cannot be drawn: {}", TTF_GetError());
    return false;
  }
  if (!FcInit()) Log::Warn("fontconfig could not start; only DejaVu from VANTORRA_FONT_DIR can be used");
  f.main[0] = MainFontFile(false);
  f.main[1] = MainFontFile(true);
  if (f.main[1].empty()) f.main[1] = f.main[0];
  if (f.main[0].empty()) Log::Error("DejaVu fonts not found (install fonts-dejavu-core); texts stay blank");
  return !f.main[0].empty();
}

TTF_Font* Open(const std::string& file, int pixelSize) {
  Fonts& f = F();
  auto key = std::make_pair(file, pixelSize);
  if (auto it = f.open.find(key); it != f.open.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font && !f.warned) {
    Log::Error("cannot open {}: {}", file, TTF_GetError());
    f.warned = true;
  }
  // A null font is stored too, so a file that failed isn't opened again at that size.
  return f.open[key] = font;
}
}  // namespace

TTF_Font* FontLibrary::Get(bool bold, int pixelSize) {
  if (!Ready()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  TTF_Font* font = Open(F().main[bold], pixelSize);
  return font || !bold ? font : Open(F().main[0], pixelSize);
}

TTF_Font* FontLibrary::ForCodePoint(bool bold, int pixelSize, char32_t codePoint) {
  TTF_Font* main = Get(bold, pixelSize);
  // ASCII skips the glyph check, the main font being taken to cover it.
  if (!main || codePoint < 0x80 || TTF_GlyphIsProvided32(main, codePoint)) return main;
  auto& known = F().fallback[bold];
  auto it = known.find(codePoint);
  if (it == known.end()) it = known.emplace(codePoint, FallbackFile(bold, codePoint)).first;
  if (it->second.empty() || it->second == F().main[bold]) return main;
  TTF_Font* other = Open(it->second, std::clamp(pixelSize, 1, 512));
  // Fontconfig returns its nearest match even if that lacks the character, so the glyph is checked
  // before the substitute is used.
  return other && TTF_GlyphIsProvided32(other, codePoint) ? other : main;
}

}  // namespace vt
