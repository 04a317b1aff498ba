#pragma once
#include <string_view>

#include "engine/render/sprite.h"

namespace vt {

/// The sprite of an art name, with or without the leading "art/" the configuration writes
/// ("art/vehicles/tank0/skin0/gun" and "vehicles/tank0/skin0/gun" are the same picture).
inline Sprite* LoadArt(std::string_view name) {
  if (name.substr(0, 4) == "art/") name.remove_prefix(4);
  return name.empty() ? nullptr : Sprite::Load(name);
}

}  // namespace vt
