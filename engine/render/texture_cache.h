#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace vt {

class Sprite;

/// The textures one SDL renderer holds: sprites rasterised per size step, and textures
/// that objects keep by key (texts). Kept across scenes; a sprite texture nothing has drawn
/// for a while is freed (EndFrame), the rest go with the renderer.
class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The sprite rasterised at the size step at or above the requested pixel size.
  SDL_Texture* SpriteTexture(const Sprite* sprite, float pixelWidth, float pixelHeight, int* rasterised);
  /// A vector sprite rasterised at exactly `pixelWidth` (its height follows its shape), for
  /// sprites drawn unscaled at a steady size; a picture gives its one texture.
  SDL_Texture* ExactSpriteTexture(const Sprite* sprite, int pixelWidth, int* rasterised);
  /// Rasterised with every pixel covered: drawn untinted, it needs no blending.
  static bool IsOpaque(SDL_Texture* texture);
  SDL_Texture* White();
  SDL_Texture* Dot();
  SDL_Texture* Keyed(const void* key, uint64_t hash, int* width, int* height);
  void StoreKeyed(const void* key, uint64_t hash, SDL_Texture* texture, int width, int height);
  void Forget(const void* key);
  /// Every live cache (to forget a key in all of them).
  static void ForgetEverywhere(const void* key);

  /// The size step index for a scale factor: steps of 2^(1/4).
  static int ScaleStep(float scale);
  static float StepScale(int step);

  /// While collecting, a vector sprite texture not yet made is only noted (and null returned);
  /// RasteriseCollected then rasterises every noted one at once on worker threads. A frame
  /// drawn once collecting and again after costs far less than one that rasterises as it goes.
  void BeginCollecting() { collecting_ = true; }
  void RasteriseCollected();

  /// Ends a frame: every so often frees the sprite textures no frame has asked for lately.
  void EndFrame();
  /// Sprite textures held now.
  size_t SpriteTextureCount() const { return sprites_.size() + exact_.size(); }

 private:
  SDL_Renderer* renderer_;
  struct SpriteEntry {
    SDL_Texture* texture;
    uint64_t lastUsed;  // frame
  };
  SDL_Texture* Rasterise(const Sprite* sprite, int pixelWidth, int* rasterised);
  SDL_Texture* Upload(SDL_Surface* surface, bool opaque, const Sprite* sprite);
  // Null while collecting (and the request noted), else the rasterised texture.
  SDL_Texture* Make(std::unordered_map<uint64_t, SpriteEntry>& map, uint64_t key, const Sprite* sprite,
                    int pixelWidth, int* rasterised);
  struct Request {
    std::unordered_map<uint64_t, SpriteEntry>* map;
    uint64_t key;
    const Sprite* sprite;
    int pixelWidth;
  };
  bool collecting_ = false;
  std::vector<Request> requests_;
  std::unordered_map<uint64_t, SpriteEntry> sprites_;
  std::unordered_map<uint64_t, SpriteEntry> exact_;  // by sprite and pixel width
  uint64_t frame_ = 0;
  struct KeyedEntry {
    uint64_t hash;
    SDL_Texture* texture;
    int width, height;
  };
  std::unordered_map<const void*, KeyedEntry> keyed_;
  SDL_Texture* white_ = nullptr;
  SDL_Texture* dot_ = nullptr;
};

}  // namespace vt
