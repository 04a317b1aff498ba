/*
 * Serves parsed JSON templates from one process-wide map keyed by folder and file. Read fills the
 * map on demand and Clear empties it folder by folder. Callers share ownership of a document, so
 * one they still hold survives Clear.
 */
#include "game/vehicles/template_file.h"

#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace vt::template_file {
namespace {
std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> cache;
  return cache;
}
}  // namespace

std::shared_ptr<const nlohmann::json> Read(std::string_view folder, const std::string& file, std::string_view kind,
                                           std::string_view name) {
  auto& cache = Cache();
  const std::string key = std::string(folder) + "/" + file;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::ifstream in(Paths::Assets() / std::string(folder) / (file + ".json"));
  if (!in) {
    Log::Error("{} template \"{}\" does not exist", kind, name);
    return nullptr;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value. Failures are not
  // cached, so the next Read tries the file again.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("{} template \"{}\" is not a JSON object", kind, name);
    return nullptr;
  }
  auto p = std::make_shared<const nlohmann::json>(std::move(j));
  cache[key] = p;
  return p;
}

void Clear(std::string_view folder) {
  // The slash keeps clearing "tank" from also dropping "tanks/a".
  const std::string prefix = std::string(folder) + "/";
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();)
    it = it->first.rfind(prefix, 0) == 0 ? cache.erase(it) : std::next(it);
}

}  // namespace vt::template_file
