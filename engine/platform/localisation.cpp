/*
 * Finds player-facing text by key in the current language's table, then in the English one, and
 * fills brace parameters into the result. LoadTable builds a table from JSON files, with nested
 * objects flattened into slash-joined keys. The first lookup runs Initialise, which picks the
 * language; SetLanguage swaps the table and stores the choice in the device settings. All calls
 * work on one shared State without a lock, so they belong on one thread.
 */
#include "engine/platform/localisation.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/json_file.h"
#include "engine/platform/paths.h"

namespace vt {
namespace {

constexpr const char* kLanguageKey = "language";
constexpr const char* kEnglish = "en";

using Table = std::unordered_map<std::string, std::string>;

struct State {
  bool initialised = false;
  std::string language;
  Table current;
  Table english;
  Localisation::Parameters parameters;
  std::set<std::string, std::less<>> loggedMisses;
};

State& S() {
  static State s;
  return s;
}

// Recurses into objects with the path so far as prefix: "Play" inside "Menu" becomes "Menu/Play".
// Values that are neither objects nor strings, such as numbers and arrays, are skipped.
void Flatten(const nlohmann::json& node, const std::string& prefix, Table& out) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    std::string key = prefix.empty() ? it.key() : prefix + "/" + it.key();
    if (it->is_object()) Flatten(*it, key, out);
    else if (it->is_string()) out[key] = it->get<std::string>();
  }
}

bool LoadTermFile(const std::filesystem::path& path, Table& out) {
  std::string text;
  if (!detail::ReadWholeFile(path, text)) return false;
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    Log::Error("term table {} is not a JSON object", path.string());
    return false;
  }
  Table terms;
  Flatten(json, "", terms);
  // The emplace keeps an entry that is already there, so the text read first wins and the repeat
  // is only logged.
  for (auto& [key, value] : terms)
    if (!out.emplace(key, std::move(value)).second) Log::Error("term \"{}\" is given twice ({})", key, path.string());
  return true;
}

// A language is <code>.json plus any <code>/*.json beside it (each screen's captions can live
// in a file of their own), read in name order.
bool LoadTable(std::string_view code, Table& out) {
  // Language codes name files: keep them to letters, digits, '-' and '_'.
  if (code.empty() || code.size() > 16) return false;
  for (char c : code)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  const auto dir = Paths::Assets() / "i18n";
  // Built aside and moved to out at the very end, so a failure leaves the caller's table as it
  // was.
  Table table;
  if (!LoadTermFile(dir / (std::string(code) + ".json"), table)) return false;
  std::vector<std::filesystem::path> parts;
  std::error_code ec;
  // The folder is optional: with an error code passed in, a missing one gives an empty range
  // instead of an exception.
  for (auto& e : std::filesystem::directory_iterator(dir / std::string(code), ec))
    if (e.path().extension() == ".json") parts.push_back(e.path());
  // Directory order is unspecified; sorting settles which file's text wins when a term is given
  // twice.
  std::sort(parts.begin(), parts.end());
  // One unreadable part rejects the whole language.
  for (const auto& part : parts)
    if (!LoadTermFile(part, table)) return false;
  out = std::move(table);
  return true;
}

}  // namespace

Localisation::Terms Localisation::LoadTerms(std::string_view code) {
  Table table;
  // The result can be ignored, because a failed load leaves the table empty.
  LoadTable(code, table);
  return Terms(table.begin(), table.end());
}

namespace {

std::string_view ParameterName(std::string_view name) {
  if (name.size() >= 2 && name.front() == '{' && name.back() == '}') return name.substr(1, name.size() - 2);
  return name;
}

void EnsureInitialised() {
  if (!S().initialised) Localisation::Initialise();
}

}  // namespace

std::string Localisation::SystemLanguage() {
  // The first variable that is set and not empty decides; later ones are not tried even if no
  // table matches it.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string locale(value);
    // Cuts off territory, encoding and modifier: "pt_BR.UTF-8" becomes "pt". A plain "de" stays
    // whole, since npos takes the full string.
    locale = locale.substr(0, locale.find_first_of("_.@"));
    if (locale == "C" || locale == "POSIX") break;
    for (const auto& code : AvailableLanguages())
      if (code == locale) return code;
    break;
  }
  return kEnglish;
}

void Localisation::Initialise(std::string_view fallback) {
  State& s = S();
  s.initialised = true;
  // Loaded whatever the chosen language, because Get falls back to it.
  LoadTable(kEnglish, s.english);
  // Held in a named string because fallback is only a view and is used until the end of the
  // function.
  const std::string system = fallback.empty() ? SystemLanguage() : std::string();
  if (fallback.empty()) fallback = system;
  std::string stored = DeviceSettings::GetString(kLanguageKey, fallback);
  // Tries the stored language, then the fallback, then English. If "xx" is stored without a table
  // and the fallback is "de", the current language becomes "de" while the stored setting stays
  // "xx".
  if (!LoadTable(stored, s.current)) {
    stored = std::string(fallback);
    if (!LoadTable(stored, s.current)) {
      stored = kEnglish;
      s.current = s.english;
    }
  }
  s.language = stored;
}

bool Localisation::SetLanguage(std::string_view code) {
  State& s = S();
  if (!s.initialised) Initialise();
  Table table;
  if (!LoadTable(code, table)) {
    Log::Warn("no term table for language \"{}\"", code);
    return false;
  }
  s.current = std::move(table);
  s.language = std::string(code);
  // Misses are noted per language, so a term also absent from the new one is logged again.
  s.loggedMisses.clear();
  DeviceSettings::SetString(kLanguageKey, code);
  return true;
}

const std::string& Localisation::CurrentLanguage() {
  EnsureInitialised();
  return S().language;
}

std::vector<std::string> Localisation::AvailableLanguages() {
  std::vector<std::string> out;
  std::error_code ec;
  // Only files directly in the folder count; the subfolders with further parts are not entered.
  for (auto& e : std::filesystem::directory_iterator(Paths::Assets() / "i18n", ec))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

bool Localisation::HasTerm(std::string_view term) {
  EnsureInitialised();
  State& s = S();
  std::string key(term);
  return s.current.count(key) || s.english.count(key);
}

std::string Localisation::Get(std::string_view term) { return Get(term, {}); }

std::string Localisation::Get(std::string_view term, const Parameters& parameters) {
  EnsureInitialised();
  State& s = S();
  std::string key(term);
  if (auto it = s.current.find(key); it != s.current.end()) return ApplyParameters(it->second, parameters);
  // The insert tells whether the key is new, which limits the log to one line per key until the
  // language changes or Reset runs.
  bool firstMiss = s.loggedMisses.insert(key).second;
  if (auto it = s.english.find(key); it != s.english.end()) {
    if (firstMiss) Log::Warn("term \"{}\" is missing in language \"{}\"; showing English", key, s.language);
    return ApplyParameters(it->second, parameters);
  }
  if (firstMiss) Log::Warn("missing term \"{}\"", key);
  return key;
}

void Localisation::SetParameter(std::string_view name, std::string_view value) {
  S().parameters[std::string(ParameterName(name))] = std::string(value);
}

void Localisation::ClearParameter(std::string_view name) {
  if (auto it = S().parameters.find(ParameterName(name)); it != S().parameters.end()) S().parameters.erase(it);
}

void Localisation::ClearParameters() { S().parameters.clear(); }

// Copies the text piece by piece, and the call's own parameters win over the global ones. In "{A}
// won" with A set to "Bo", the first pass appends "Bo" and moves i to 3, and " won" follows after
// the loop. Inserted values are not scanned again, so braces inside them stay.
std::string Localisation::ApplyParameters(std::string_view text, const Parameters& parameters) {
  const Parameters& global = S().parameters;
  if (text.find('{') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    size_t close = text.find('}', open + 1);
    // An opening brace that is never closed ends the loop, and the rest is copied unchanged.
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    std::string_view name = text.substr(open + 1, close - open - 1);
    if (auto it = parameters.find(name); it != parameters.end()) {
      out += it->second;
    } else if (auto g = global.find(name); g != global.end()) {
      out += g->second;
    } else {
      out.append(text.substr(open, close - open + 1));  // unknown: left for a later pass
    }
    i = close + 1;
  }
  // When the text ends in a parameter, i equals its size, and substr then gives an empty view.
  out.append(text.substr(i));
  return out;
}

// Clears the initialised flag too, so the next lookup loads again; the stored language setting is
// not touched.
void Localisation::Reset() { S() = State{}; }

}  // namespace vt
