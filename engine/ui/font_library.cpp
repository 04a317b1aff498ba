#include "engine/ui/font_library.h"

#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/log.h"

namespace vt {
namespace {
namespace fs = std::filesystem;

std::string FindFolder() {
  std::vector<fs::path> roots;
  if (const char* env = std::getenv("VANTORRA_FONT_DIR"); env && *env) roots.emplace_back(env);
  roots.insert(roots.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                             "/usr/local/share/fonts", "/usr/share/fonts"});
  if (const char* home = std::getenv("HOME")) roots.push_back(fs::path(home) / ".fonts");
  std::error_code ec;
  for (const auto& r : roots) {
    if (fs::exists(r / "DejaVuSans.ttf", ec)) return r.string();
  }
  // Distributions file fonts differently: look one search deeper.
  for (const auto& r : roots) {
    if (!fs::is_directory(r, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(r, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == "DejaVuSans.ttf") return it->path().parent_path().string();
    }
  }
  return {};
}
}  // namespace

const std::string& FontLibrary::Folder() {
  static const std::string folder = FindFolder();
  return folder;
}

TTF_Font* FontLibrary::Get(bool bold, int pixelSize) {
  static std::map<std::pair<bool, int>, TTF_Font*> fonts;
  static bool warned = false;
  pixelSize = std::max(1, std::min(pixelSize, 512));
  auto key = std::make_pair(bold, pixelSize);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (!warned) Log::Error("text cannot be drawn: {}", TTF_GetError());
    warned = true;
    return fonts[key] = nullptr;
  }
  if (Folder().empty()) {
    if (!warned) Log::Error("DejaVu fonts not found (install fonts-dejavu-core); texts stay blank");
    warned = true;
    return fonts[key] = nullptr;
  }
  const fs::path file = fs::path(Folder()) / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  TTF_Font* f = TTF_OpenFont(file.string().c_str(), pixelSize);
  if (!f && bold) f = TTF_OpenFont((fs::path(Folder()) / "DejaVuSans.ttf").string().c_str(), pixelSize);
  if (!f && !warned) {
    Log::Error("cannot open {}: {}", file.string(), TTF_GetError());
    warned = true;
  }
  return fonts[key] = f;
}

}  // namespace vt
