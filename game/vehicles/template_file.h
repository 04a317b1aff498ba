#pragma once
// JSON template files under assets/ (vehicles, enemies). Include from .cpp files only: it
// brings nlohmann/json.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/math/vec2.h"

namespace vt::template_file {

/// assets/<folder>/<file>.json, parsed once and cached; null (logged, naming the `kind` of
/// template and its `name`) when it is missing or not a JSON object. `file` must already be a
/// plain name — callers check that it cannot walk out of the folder.
std::shared_ptr<const nlohmann::json> Read(std::string_view folder, const std::string& file, std::string_view kind,
                                           std::string_view name);

/// Forgets the cached files of one folder (tests that rewrite templates).
void Clear(std::string_view folder);

/// A two-number array as a vector, else `def`.
inline Vec2 V2(const nlohmann::json& j, Vec2 def = {}) {
  if (!j.is_array() || j.size() < 2) return def;
  return {j[0].get<float>(), j[1].get<float>()};
}

}  // namespace vt::template_file
