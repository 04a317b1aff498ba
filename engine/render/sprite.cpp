/*
 * Creates sprites from SVG text or encoded images and owns them in a registry keyed by name. Load
 * looks there first, then for a file under the art folder, then asks the generators, and remembers
 * names that failed. Making a sprite under a name already taken changes the existing object, so
 * pointers handed out earlier stay valid. SVG sprites keep their text and decoded images their
 * RGBA bytes.
 */
#include "engine/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace vt {
namespace {

std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& Registry() {
  static std::map<std::string, std::unique_ptr<Sprite>, std::less<>> r;
  return r;
}
// Grows with every sprite built or SVG replaced, so an id tells one content from another even
// under the same name.
uint32_t gNextId = 1;

struct Generator {
  std::string prefix;
  std::function<std::optional<std::string>(std::string_view)> svgFor;
};
std::vector<Generator>& Generators() {
  static std::vector<Generator> g;
  return g;
}

// A number attribute of the <svg> tag ("64", "64px"); 0 when absent.
float SvgAttribute(const std::string& tag, const char* name) {
  // The leading space stops "width" from matching inside "stroke-width".
  std::string key = std::string(" ") + name + "=\"";
  auto p = tag.find(key);
  if (p == std::string::npos) return 0;
  return std::strtof(tag.c_str() + p + key.size(), nullptr);
}

// Reads the size from the tag's width and height, or from the viewBox when either is missing or
// not positive. False leaves w and h untouched.
bool SvgSize(const std::string& svg, int& w, int& h) {
  auto start = svg.find("<svg");
  if (start == std::string::npos) return false;
  auto end = svg.find('>', start);
  std::string tag = svg.substr(start, end - start);
  float fw = SvgAttribute(tag, "width"), fh = SvgAttribute(tag, "height");
  if (fw <= 0 || fh <= 0) {
    auto p = tag.find(" viewBox=\"");
    if (p != std::string::npos) {
      // Skips the 10 characters of the key and its opening quote; "0 0 64 32" then gives 64 by 32.
      std::istringstream in(tag.substr(p + 10));
      float x, y;
      in >> x >> y >> fw >> fh;
    }
  }
  if (fw <= 0 || fh <= 0) return false;
  w = static_cast<int>(fw + 0.5f);
  h = static_cast<int>(fh + 0.5f);
  return true;
}

}  // namespace

Sprite::Sprite(std::string name, int width, int height)
    : name_(std::move(name)), width_(width), height_(height), id_(gNextId++) {}

Sprite* Sprite::FromSvg(std::string name, std::string svgText, float pixelsPerUnit) {
  int w = 0, h = 0;
  if (!SvgSize(svgText, w, h)) {
    // No size in the tag: ask the rasteriser for the native size.
    SDL_RWops* rw = SDL_RWFromConstMem(svgText.data(), static_cast<int>(svgText.size()));
    SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr;
    // IMG_LoadSVG_RW leaves the stream open, unlike the IMG_Load_RW call below, which is told to
    // close it.
    if (rw) SDL_RWclose(rw);
    if (!s) {
      Log::Error("sprite {} is not a readable SVG", name);
      return nullptr;
    }
    w = s->w;
    h = s->h;
    SDL_FreeSurface(s);
  }
  auto& reg = Registry();
  if (auto it = reg.find(name); it != reg.end()) {
    // Renderers may hold the old one: change it in place, under a new id so caches redraw it.
    Sprite* s = it->second.get();
    s->width_ = w;
    s->height_ = h;
    s->svg_ = std::move(svgText);
    // The name may have held a decoded image before; a sprite has either SVG text or pixels.
    s->pixels_.clear();
    s->pixelsPerUnit = pixelsPerUnit;
    s->id_ = gNextId++;
    return s;
  }
  auto sprite = std::make_unique<Sprite>(name, w, h);
  sprite->svg_ = std::move(svgText);
  sprite->pixelsPerUnit = pixelsPerUnit;
  Sprite* raw = sprite.get();
  reg[name] = std::move(sprite);
  return raw;
}

Sprite* Sprite::FromImageBytes(std::string name, const std::string& bytes, float pixelsPerUnit) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) {
    Log::Warn("image {} does not decode: {}", name, IMG_GetError());
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R,G,B,A
  SDL_FreeSurface(loaded);
  if (!rgba) return nullptr;
  auto sprite = std::make_unique<Sprite>(name, rgba->w, rgba->h);
  sprite->pixels_.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because the surface's pitch can be wider than its w * 4 bytes of pixels,
  // while pixels_ is tightly packed.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(sprite->pixels_.data() + static_cast<size_t>(y) * rgba->w * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  sprite->pixelsPerUnit = pixelsPerUnit;
  auto& reg = Registry();
  if (auto it = reg.find(name); it != reg.end()) {
    // The move replaces everything inside the old object but not its address. It brings the new id
    // along, and also resets the pivot to the centre, which FromSvg leaves as it was.
    Sprite* s = it->second.get();
    *s = std::move(*sprite);
    return s;
  }
  Sprite* raw = sprite.get();
  reg[name] = std::move(sprite);
  return raw;
}

Sprite* Sprite::Load(std::string_view name) {
  // Content names sprites either from the art folder ("vehicles/hat") or from the assets
  // root ("art/vehicles/hat"); both mean the same file.
  if (name.starts_with("art/")) name.remove_prefix(4);
  auto& reg = Registry();
  // Checked before the missing names, so a sprite made by FromSvg or FromImageBytes is found even
  // after an earlier Load of its name failed.
  if (auto it = reg.find(name); it != reg.end()) return it->second.get();
  static std::set<std::string, std::less<>> missing;
  // A failed name stays failed for later calls: neither the disk nor the generators are asked
  // again, so generators have to be added before the first Load of their names.
  if (missing.count(name)) return nullptr;
  std::filesystem::path path = Paths::Assets() / "art" / std::string(name);
  if (!path.has_extension()) path += ".svg";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Tried in the order they were added; one that returns nothing, or text that is no readable
    // SVG, passes the name on to the next. A generator must not call AddGenerator from here, as
    // that could reallocate the list being walked.
    for (const Generator& g : Generators())
      if (name.starts_with(g.prefix))
        if (auto svg = g.svgFor(name.substr(g.prefix.size())))
          if (Sprite* s = FromSvg(std::string(name), std::move(*svg))) return s;
    Log::Warn("sprite {} not found at {}", name, path.string());
    missing.emplace(name);
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  Sprite* s = FromSvg(std::string(name), ss.str());
  if (!s) missing.emplace(name);
  return s;
}

void Sprite::AddGenerator(std::string prefix, std::function<std::optional<std::string>(std::string_view)> svgFor) {
  // A prefix has one generator: adding it again replaces the function and keeps its place in the
  // order.
  for (Generator& g : Generators())
    if (g.prefix == prefix) {
      g.svgFor = std::move(svgFor);
      return;
    }
  Generators().push_back({std::move(prefix), std::move(svgFor)});
}

Sprite* Sprite::White() {
  static Sprite* white = [] {
    auto sprite = std::make_unique<Sprite>("white", 4, 4);
    // 4 by 4 pixels of 4 bytes each, all 255: opaque white.
    sprite->pixels_.assign(4 * 4 * 4, 255);
    Sprite* raw = sprite.get();
    // Being registered, it is also what Load("white") returns from now on.
    Registry()["white"] = std::move(sprite);
    return raw;
  }();
  return white;
}

}  // namespace vt
