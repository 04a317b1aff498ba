/*
 * Downloads a player's picture and puts it into an image, with a placeholder standing in until
 * then. Load builds the address through Url, and the finished download passes through Decode,
 * which reads the size from the PNG or JPEG header before the sprite is made. One HTTP client,
 * created by the first Load that has a valid address, serves the downloads until Shutdown.
 */
#include "game/ui/profile_picture.h"

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/platform/http_client.h"
#include "engine/ui/image.h"
#include "game/match/arena_config.h"
#include "game/vehicles/art.h"

namespace vt::ProfilePicture {

namespace {
constexpr int kMaxSide = 1024;

std::unique_ptr<HttpClient>& Client() {
  static std::unique_ptr<HttpClient> client;
  return client;
}

// The cast keeps bytes from 0x80 up positive where char is signed; 0xFF would otherwise read as -1
// and never match a marker.
int Byte(const std::string& b, size_t i) { return static_cast<unsigned char>(b[i]); }
int BigEndian16(const std::string& b, size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }

// Width and height from a PNG's header chunk.
bool PngSize(const std::string& b, int& w, int& h) {
  static const char kMagic[] = "\x89PNG\r\n\x1a\n";
  // 24 bytes cover the signature (8), chunk length (4), chunk type (4), width (4) and height (4),
  // so the reads below stay in range.
  if (b.size() < 24 || b.compare(0, 8, kMagic, 8) != 0 || b.compare(12, 4, "IHDR") != 0) return false;
  // The bytes 00 00 02 00 give 0 << 16 | 512 = 512. A value with its top bit set turns negative,
  // which Decode refuses.
  w = BigEndian16(b, 16) << 16 | BigEndian16(b, 18);
  h = BigEndian16(b, 20) << 16 | BigEndian16(b, 22);
  return true;
}

// Width and height from a JPEG's start-of-frame segment.
bool JpegSize(const std::string& b, int& w, int& h) {
  if (b.size() < 4 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8) return false;
  size_t i = 2;
  // The furthest read below is the byte at i + 8, the low half of the width.
  while (i + 9 < b.size()) {
    if (Byte(b, i) != 0xFF) return false;
    const int marker = Byte(b, i + 1);
    const int length = BigEndian16(b, i + 2);
    // C4, C8 and CC lie inside the start-of-frame range but are not frame headers, so they are
    // stepped over like other segments.
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      // Height comes before width here, the reverse of PNG.
      h = BigEndian16(b, i + 5);
      w = BigEndian16(b, i + 7);
      return true;
    }
    if (length < 2) return false;
    // The length counts its own two bytes but not the marker's two: a segment at 2 with length 16
    // leads to 20.
    i += 2 + static_cast<size_t>(length);
  }
  return false;
}
}  // namespace

Sprite* Placeholder() { return LoadArt(ArenaConfig::Get().profilePlaceholder); }

Sprite* Decode(const std::string& name, const std::string& bytes, size_t maxBytes) {
  int w = 0, h = 0;
  if (bytes.size() > maxBytes) return nullptr;
  if (!PngSize(bytes, w, h) && !JpegSize(bytes, w, h)) return nullptr;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
  return Sprite::FromImageBytes(name, bytes);
}

std::string Url(const std::string& host, const std::string& facebookId) {
  // Another player's upload chooses the id: only a plain number may go into the address.
  if (host.empty() || facebookId.empty() || facebookId.size() > 32 ||
      !std::all_of(facebookId.begin(), facebookId.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  return host + "/" + facebookId + "/picture?type=square";
}

void Load(const std::string& facebookId, Image* image) { Load(facebookId, image, ArenaConfig::Get().profilePictureHost); }

void Load(const std::string& facebookId, Image* image, const std::string& host) {
  if (!image) return;
  image->sprite = Placeholder();
  image->GetNode()->SetActive(image->sprite != nullptr);
  const ArenaConfig& config = ArenaConfig::Get();
  const std::string url = Url(host, facebookId);
  if (url.empty()) return;
  if (!Client()) Client() = std::make_unique<HttpClient>(nullptr, 2);
  // The image may be destroyed while the download runs, so the callback holds a Ref and tests it
  // before writing.
  Ref<Image> target(image);
  const size_t maxBytes = static_cast<size_t>(config.profilePictureMaxBytes);
  Client()->DownloadImage(
      url,
      [target, facebookId, maxBytes](bool ok, const std::string& bytes) {
        Sprite* picture = ok ? Decode("profile/" + facebookId, bytes, maxBytes) : nullptr;
        if (!picture) {
          Log::Info("profile picture of {} not shown (download {}, {} bytes)", facebookId, ok ? "ok" : "failed", bytes.size());
          return;
        }
        if (target) target->sprite = picture;
      },
      config.profilePictureTimeoutSeconds);
}

int InFlight() { return Client() ? Client()->InFlight() : 0; }

void Shutdown() { Client().reset(); }

}  // namespace vt::ProfilePicture
