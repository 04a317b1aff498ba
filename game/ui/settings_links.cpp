/*
 * Looks up the addresses behind the settings links by name and opens them through SDL.
 */
#include "game/ui/settings_links.h"

#include <SDL.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace vt {

namespace {
std::string Link(const char* name) {
  // Read on the first lookup and kept, so later edits to the file need a restart.
  static const nlohmann::json links = [] {
    std::ifstream in(Paths::Assets() / "config" / "links.json");
    if (!in) Log::Warn("assets/config/links.json is missing");
    // Without exceptions, bad or missing JSON yields a discarded value, and the lookup below
    // answers with an empty string.
    return nlohmann::json::parse(in, nullptr, false);
  }();
  return links.is_object() ? links.value(name, "") : "";
}
}  // namespace

std::string SettingsLinks::StorePage() { return Link("storePage"); }
std::string SettingsLinks::SupportMail() { return Link("supportMail"); }
std::string SettingsLinks::PrivacyPolicy() { return Link("privacyPolicy"); }

void SettingsLinks::Open(std::string_view address) {
  // Recorded before the empty check, so an empty request also replaces the last one.
  lastOpened = std::string(address);
  if (address.empty()) return;
  Log::Info("opening {}", address);
  if (openWithSystem && SDL_OpenURL(lastOpened.c_str()) != 0) Log::Warn("cannot open {}: {}", address, SDL_GetError());
}

}  // namespace vt
