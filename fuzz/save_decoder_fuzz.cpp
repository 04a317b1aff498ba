// Any bytes in a save file's place: decoding never crashes, and whatever store it yields
// comes back unchanged through the writer and the reader (and through the cloud form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "game/save/save_codec.h"
#include "game/save/save_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vt::ScramblingKeys keys = [] {
    vt::Log::SetEnabled(false);
    return vt::SaveSettings::Get().keys;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto store = vt::SaveCodec::DecodeFile(bytes, keys);
  if (!store) return 0;
  auto again = vt::SaveCodec::DecodeFile(vt::SaveCodec::EncodeFile(*store, keys), keys);
  if (!again || !(*again == *store)) std::abort();
  auto cloud = vt::SaveCodec::DecodeCloudText(vt::SaveCodec::EncodeCloudText(*store));
  if (!cloud || !(*cloud == *store)) std::abort();
  return 0;
}
