/*
 * Turns a string with simple markup into one texture and draws it aligned in its rectangle. The
 * string is cut into spans of one weight and colour, then into words, then into runs of one font;
 * the placed pieces are blitted onto a single surface. PreferredSize takes the same path without
 * wrapping, only to measure. DrawUI looks its texture up by a hash first, so an unchanged text
 * skips parsing and layout once its texture is stored.
 */
#include "engine/ui/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/platform/localisation.h"
#include "engine/render/render_context.h"
#include "engine/ui/font_library.h"
#include "engine/ui/rect_transform.h"

namespace vt {
namespace {

struct Span {
  std::string text;
  bool bold;
  bool colored;
  Color color;
};

// Takes six or eight hex digits; with six the alpha stays 255, so "ff8000" gives 255, 128, 0, 255.
// On a false return `out` is untouched, and the caller keeps the tag as text.
bool ParseHex(std::string_view hex, Color& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned b = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char c = hex[i * 2 + k];
      b <<= 4;
      if (c >= '0' && c <= '9') b |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') b |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') b |= static_cast<unsigned>(c - 'A' + 10);
      else return false;
    }
    v[i] = b;
  }
  out = Color::Bytes(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
                     static_cast<uint8_t>(v[3]));
  return true;
}

// Splits "<b>" and "<color=#rrggbb>" spans; anything that is not one of those tags is text.
void ParseRich(const std::string& s, bool rich, bool bold, std::vector<Span>& out) {
  out.clear();
  int boldDepth = bold ? 1 : 0;
  std::vector<Color> colors;
  std::string cur;
  // Closes the span gathered so far with the weight and colour in force. It has to run before a
  // tag changes either, or the text ahead of the tag would take the new style.
  auto flush = [&] {
    if (cur.empty()) return;
    out.push_back({cur, boldDepth > 0, !colors.empty(), colors.empty() ? Color::White() : colors.back()});
    cur.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (rich && s[i] == '<') {
      const size_t end = s.find('>', i);
      if (end != std::string::npos) {
        const std::string_view tag(s.data() + i + 1, end - i - 1);
        Color c;
        if (tag == "b") {
          flush();
          ++boldDepth;
          i = end;
          continue;
        }
        if (tag == "/b") {
          flush();
          // The floor keeps a stray "</b>" from going below the text's own weight: in a bold text
          // the depth stays at 1 or more.
          boldDepth = std::max(bold ? 1 : 0, boldDepth - 1);
          i = end;
          continue;
        }
        if (tag.substr(0, 7) == "color=#" && ParseHex(tag.substr(7), c)) {
          flush();
          colors.push_back(c);
          i = end;
          continue;
        }
        if (tag == "/color") {
          flush();
          // Colours nest, so closing one returns to the colour around it. A "</color>" with
          // nothing open is swallowed and changes nothing.
          if (!colors.empty()) colors.pop_back();
          i = end;
          continue;
        }
      }
    }
    cur += s[i];
  }
  flush();
}

struct Piece {
  // Points into the caller's span vector, which must outlive the pieces and not grow meanwhile.
  const Span* span;
  std::string text;
  int x, width, line;
  TTF_Font* font;  // the main font, or the fallback that has this piece's characters
};

struct Run {
  TTF_Font* font;
  std::string text;
};

// Cuts a word into runs that one font draws each: the main font where it has the glyphs, the
// system's fallback for the characters it lacks.
void SplitByFont(const std::string& word, bool bold, int px, TTF_Font* main, std::vector<Run>& runs) {
  runs.clear();
  // The unchecked decoder below trusts its input and could read past the end of a broken sequence,
  // so invalid UTF-8 goes whole to the main font.
  if (!utf8::is_valid(word.begin(), word.end())) {
    runs.push_back({main, word});
    return;
  }
  for (auto it = word.begin(); it != word.end();) {
    const auto start = it;
    TTF_Font* font = FontLibrary::ForCodePoint(bold, px, utf8::unchecked::next(it));
    // Neighbouring characters of the same font share a run; a new one starts only where the font
    // changes.
    if (runs.empty() || runs.back().font != font) runs.push_back({font, {}});
    runs.back().text.append(start, it);
  }
}

int Width(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return w;
}

// Lays the spans out in lines of at most `wrapWidth` pixels (0: no wrapping); returns the
// widest line.
int LayoutPieces(const std::vector<Span>& spans, int px, int wrapWidth, std::vector<Piece>& pieces,
                 std::vector<int>& lineWidths) {
  pieces.clear();
  // There is one line from the start, so even an empty text counts as one line high. Each newline
  // adds another, including a newline at the very end.
  lineWidths.assign(1, 0);
  int line = 0, x = 0;
  std::vector<Run> runs;
  for (const Span& sp : spans) {
    TTF_Font* f = FontLibrary::Get(sp.bold, px);
    if (!f) continue;
    size_t i = 0;
    while (i < sp.text.size()) {
      if (sp.text[i] == '\n') {
        ++line;
        x = 0;
        lineWidths.push_back(0);
        ++i;
        continue;
      }
      // A word with the spaces after it.
      size_t j = i;
      while (j < sp.text.size() && sp.text[j] != ' ' && sp.text[j] != '\n') ++j;
      const size_t wordEnd = j;
      while (j < sp.text.size() && sp.text[j] == ' ') ++j;
      SplitByFont(sp.text.substr(i, j - i), sp.bold, px, f, runs);
      int w = 0;
      for (const Run& r : runs) w += Width(r.font, r.text);
      const int tw = w - Width(f, std::string(j - wordEnd, ' '));  // the trailing spaces are ASCII: main font
      // Trailing spaces do not count towards the limit. With a limit of 100 and x at 60, a 40
      // pixel word followed by an 8 pixel space still fits; x then becomes 108 and the next word
      // wraps. A word wider than the limit is not cut: at x 0 it stays on its line and sticks out.
      if (wrapWidth > 0 && x > 0 && x + tw > wrapWidth) {
        ++line;
        x = 0;
        lineWidths.push_back(0);
      }
      lineWidths[static_cast<size_t>(line)] = std::max(lineWidths[static_cast<size_t>(line)], x + tw);
      for (Run& r : runs) {
        const int rw = Width(r.font, r.text);
        pieces.push_back({&sp, std::move(r.text), x, rw, line, r.font});
        x += rw;
      }
      i = j;
    }
  }
  int widest = 0;
  for (int w : lineWidths) widest = std::max(widest, w);
  return widest;
}

// Xor and multiply byte by byte, so the order of the bytes matters. Mix folds in a whole value as
// one such step.
uint64_t Hash(const std::string& s, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

// Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so 5 % 3 = 2 is
// right and 5 / 3 = 1 is middle.
int HorizontalAlign(TextAnchor a) { return static_cast<int>(a) % 3; }
int VerticalAlign(TextAnchor a) { return static_cast<int>(a) / 3; }  // 0 top, 1 middle, 2 bottom
}  // namespace

// Textures are stored under this object's address, which a later object may get again, so the key
// must go with the object.
Text::~Text() { RenderContext::ForgetKey(this); }

Vec2 Text::PreferredSize() const {
  const uint64_t h = Mix(Mix(Mix(Hash(text), static_cast<uint64_t>(fontSize)), bold), richText);
  if (h == preferredHash_) return preferred_;
  std::vector<Span> spans;
  ParseRich(text, richText, bold, spans);
  std::vector<Piece> pieces;
  std::vector<int> lines;
  TTF_Font* f = FontLibrary::Get(bold, fontSize);
  if (!f) {
    // Without a font the size is a guess from the byte count, markup included: 10 bytes at size 32
    // give 192 by 32.
    preferred_ = {0.6f * fontSize * static_cast<float>(text.size()), static_cast<float>(fontSize)};
  } else {
    const int w = LayoutPieces(spans, fontSize, 0, pieces, lines);
    preferred_ = {static_cast<float>(w), static_cast<float>(lines.size()) * TTF_FontLineSkip(f) * lineSpacing};
  }
  preferredHash_ = h;
  return preferred_;
}

void Text::SetNativeSize() {
  if (auto* rt = GetRectTransform()) {
    // What the anchors contribute, as the last layout had it. A width of 300 with a sizeDelta of
    // -20 means 320 between the anchors, so a preferred width of 200 needs a sizeDelta of -120.
    // This holds only while sizeDelta is still the one that layout used.
    const Vec2 span = rt->Size() - rt->sizeDelta;
    rt->sizeDelta = PreferredSize() - span;
  }
}

void Text::DrawUI(RenderContext& ctx, const UIDrawState& state) {
  if (text.empty()) return;
  const Color c = Effective(state.alpha);
  if (c.a <= 0) return;
  // Rendered at the canvas' scale; the node's own scale (pops, pulses) stretches the result.
  const int px = std::max(1, static_cast<int>(std::lround(fontSize * state.canvasScale)));
  const float nodeScale = state.canvasScale > 0 ? state.scale / state.canvasScale : 1.f;
  // Wrapping is measured before the node's own scale is applied: 300 pixels at a nodeScale of 1.5
  // leave 200 to wrap in. The result is at least 1, since 0 would mean no wrapping.
  const int wrapWidth = wrap ? std::max(1, static_cast<int>(state.pixels.width / std::max(nodeScale, 1e-3f))) : 0;
  // Whatever changes the pixels must enter this key, or a stale texture would go on being drawn.
  uint64_t h = Hash(text);
  h = Mix(h, static_cast<uint64_t>(px));
  h = Mix(h, static_cast<uint64_t>(wrapWidth));
  h = Mix(h, bold * 2 + richText);
  h = Mix(h, static_cast<uint64_t>(HorizontalAlign(alignment)));
  h = Mix(h, static_cast<uint64_t>(lineSpacing * 100));
  // Colour is baked into the glyphs (spans have their own); alpha is applied when drawn.
  h = Mix(h, static_cast<uint64_t>(c.r * 255) << 16 | static_cast<uint64_t>(c.g * 255) << 8 | static_cast<uint64_t>(c.b * 255));
  int tw = 0, th = 0;
  SDL_Texture* tex = ctx.KeyedTexture(this, h, &tw, &th);
  if (!tex) {
    std::vector<Span> spans;
    ParseRich(text, richText, bold, spans);
    std::vector<Piece> pieces;
    std::vector<int> lines;
    TTF_Font* f = FontLibrary::Get(bold, px);
    if (!f) return;
    const int widest = LayoutPieces(spans, px, wrapWidth, pieces, lines);
    const int skip = static_cast<int>(std::lround(TTF_FontLineSkip(f) * lineSpacing));
    tw = std::max(1, widest);
    th = std::max(1, skip * static_cast<int>(lines.size()));
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surf) return;
    SDL_FillRect(surf, nullptr, 0);
    const int ha = HorizontalAlign(alignment);
    for (const Piece& p : pieces) {
      const Color pc = p.span->colored ? p.span->color : Color{c.r, c.g, c.b, 1};
      const SDL_Color col{static_cast<Uint8>(Mathf::Clamp01(pc.r) * 255), static_cast<Uint8>(Mathf::Clamp01(pc.g) * 255),
                          static_cast<Uint8>(Mathf::Clamp01(pc.b) * 255), static_cast<Uint8>(Mathf::Clamp01(pc.a) * 255)};
      SDL_Surface* g = TTF_RenderUTF8_Blended(p.font, p.text.c_str(), col);
      if (!g) continue;
      const int lw = lines[static_cast<size_t>(p.line)];
      // Aligns each line within the widest one: in a block of 200, a line of 150 shifts by 25 when
      // centred and by 50 when right-aligned.
      const int shift = ha == 0 ? 0 : ha == 1 ? (tw - lw) / 2 : tw - lw;
      const int baseline = TTF_FontAscent(f) - TTF_FontAscent(p.font);  // a fallback font sits on the same line
      SDL_Rect dst{p.x + shift, p.line * skip + baseline, g->w, g->h};
      // Copies colour and alpha as they are. Blending onto the empty surface would already weigh
      // the colour by alpha, and drawing the texture would do it again, darkening the glyph edges.
      SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(g, nullptr, surf, &dst);
      SDL_FreeSurface(g);
    }
    ctx.BeginSdl();
    tex = SDL_CreateTextureFromSurface(ctx.Sdl(), surf);
    ctx.EndSdl();
    SDL_FreeSurface(surf);
    if (!tex) return;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    ctx.StoreKeyedTexture(this, h, tex, tw, th);
  }
  // Place the block inside the rectangle by the alignment.
  const float w = static_cast<float>(tw) * nodeScale, hgt = static_cast<float>(th) * nodeScale;
  const Rect& r = state.pixels;
  const int ha = HorizontalAlign(alignment), va = VerticalAlign(alignment);
  const float x = ha == 0 ? r.x : ha == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
  // Here y grows downwards, so the top row starts at r.y and the bottom row ends at r.y +
  // r.height.
  const float y = va == 0 ? r.y : va == 1 ? r.y + (r.height - hgt) * 0.5f : r.y + r.height - hgt;
  ctx.DrawTextureRect(tex, {x, y, w, hgt}, Color{1, 1, 1, c.a}, nullptr, state.rotation);
}

}  // namespace vt

namespace vt {

void Text::SetTerm(std::string term) {
  term_ = std::move(term);
  // Both strings are set alike; Relocalise takes a later difference between them as a sign that
  // code wrote its own text.
  text = termText_ = Localisation::Get(term_);
}

void Text::Relocalise() {
  if (term_.empty() || text != termText_) return;
  text = termText_ = Localisation::Get(term_);
}

}  // namespace vt
