/*
 * Keeps a shared list of enabled renderers in the order they were enabled. Enabling appends a
 * renderer and records its slot in it, so leaving needs no search. Disabling and destruction share
 * one removal, which does nothing the second time.
 */
#include "engine/render/renderer.h"

#include "engine/render/sorting_layers.h"

namespace vt {
namespace {
std::vector<Renderer*>& Registry() {
  static std::vector<Renderer*> all;
  return all;
}
constexpr int kUnset = -1;
}  // namespace

// Keeps the index rather than the name, so a table replaced later is read at the same position.
void Renderer::SetSortingLayerName(std::string_view name) { sortingLayer_ = SortingLayers::IndexOf(name); }

int Renderer::SortingLayerIndex() const {
  return sortingLayer_ >= 0 ? sortingLayer_ : SortingLayers::IndexOf("Default");
}

const std::string& Renderer::SortingLayerName() const { return SortingLayers::NameOf(SortingLayerIndex()); }

void Renderer::OnEnable() {
  if (registryIndex_ != kUnset) return;
  registryIndex_ = static_cast<int>(Registry().size());
  Registry().push_back(this);
}

void Renderer::Unregister() {
  if (registryIndex_ == kUnset) return;
  auto& all = Registry();
  // Keep enable order (it breaks sorting ties), so erase rather than swap.
  all.erase(all.begin() + registryIndex_);
  // Everything behind the gap moved down one: after erasing slot 1 of 4, old slots 2 and 3 become
  // 1 and 2.
  for (size_t i = static_cast<size_t>(registryIndex_); i < all.size(); ++i) all[i]->registryIndex_ = static_cast<int>(i);
  registryIndex_ = kUnset;
}

void Renderer::OnDisable() { Unregister(); }
void Renderer::OnDestroy() { Unregister(); }

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

}  // namespace vt
