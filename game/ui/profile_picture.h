#pragma once
#include <string>

namespace vt {

class Image;
class Sprite;

/// The arena's profile pictures: the social network's public picture of a player id, or the
/// configured placeholder when there is no id, the id is not a plain number, or the download
/// fails, is too large or is not a PNG or JPEG of sane size.
namespace ProfilePicture {

/// Shows the placeholder in `image` at once, then the downloaded picture when it arrives
/// (the image must outlive nothing: a destroyed image is left alone).
void Load(const std::string& facebookId, Image* image);
/// The same from another host (tests serve their own pictures).
void Load(const std::string& facebookId, Image* image, const std::string& host);
/// The placeholder sprite (assets/config/arena.json).
Sprite* Placeholder();
/// Encoded bytes as a sprite, or null when they are not a PNG or JPEG within `maxBytes` and
/// 1024 pixels a side (checked from the header, before anything is decoded).
Sprite* Decode(const std::string& name, const std::string& bytes, size_t maxBytes);
/// The download address for an id, or empty for an id that is not a plain number.
std::string Url(const std::string& host, const std::string& facebookId);
/// Downloads still outstanding (tests wait for them).
int InFlight();
/// Stops every download (the process is closing a game).
void Shutdown();

}  // namespace ProfilePicture

}  // namespace vt
