/*
 * Chooses the folders for saved data and for game assets by trying sources in a fixed order and
 * taking the first that applies. Each lookup starts with a file-level path that its setter fills,
 * where empty means not set, so a setter affects only the lookups made after it. The check for
 * missing assets runs on whichever root the asset lookup picks.
 */
#include "engine/platform/paths.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"

namespace vt {
namespace {
std::filesystem::path gPersistent;
std::filesystem::path gAssets;

// The error-code overload reports failure without throwing. The path is returned even then, so a
// caller meets the problem when it uses the folder.
std::filesystem::path EnsureDir(std::filesystem::path p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  if (ec) Log::Error("cannot create folder {}: {}", p.string(), ec.message());
  return p;
}
}  // namespace

std::filesystem::path Paths::Persistent() {
  if (!gPersistent.empty()) return EnsureDir(gPersistent);
  if (const char* env = std::getenv("VANTORRA_DATA_DIR"); env && *env) return EnsureDir(env);
  // SDL creates this folder itself, hence no EnsureDir. The string must be copied before SDL_free
  // releases it.
  if (char* pref = SDL_GetPrefPath("Vantorra", "Vantorra")) {
    std::filesystem::path p(pref);
    SDL_free(pref);
    return p.parent_path();  // SDL ends the path with a separator
  }
  return EnsureDir(std::filesystem::temp_directory_path() / "vantorra");
}

void Paths::SetPersistent(std::filesystem::path dir) { gPersistent = std::move(dir); }

std::filesystem::path Paths::Assets() {
  if (!gAssets.empty()) return gAssets;
  if (const char* env = std::getenv("VANTORRA_ASSETS_DIR"); env && *env) return env;
  // Installed, <prefix>/bin/vantorra reads <prefix>/share/vantorra/assets and nothing else,
  // so an installed game never falls back on a source tree that may be gone or elsewhere.
  static const std::filesystem::path installed = [] {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // /opt/g/bin/vantorra gives /opt/g/share/vantorra/assets. Any other parent folder gives an
    // empty path, which the static keeps for the whole run.
    if (ec || exe.parent_path().filename() != "bin") return std::filesystem::path();
    return exe.parent_path().parent_path() / "share" / "vantorra" / "assets";
  }();
  if (!installed.empty()) return installed;
  return std::filesystem::path(VT_SOURCE_DIR) / "assets";
}

std::filesystem::path Paths::MissingAsset() {
  const auto root = Assets();
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return root;
  for (const char* needed : {"config/variables.json", "config/physics.json", "config/render.json", "i18n/en.json", "art",
                             "audio", "levels", "vehicles"}) {
    if (!std::filesystem::exists(root / needed, ec)) return root / needed;
  }
  return {};
}

void Paths::SetAssets(std::filesystem::path dir) { gAssets = std::move(dir); }

}  // namespace vt
