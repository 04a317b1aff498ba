#pragma once
#include "game/core/enums.h"

namespace vt {

class Layout;
class Sprite;

/// The pictures card tiles share: card backgrounds by rarity (large and small) and the coin and
/// gem piles by size. They are named in assets/ui/card_art.json, built once with the menus.
struct ShopSprites {
  Sprite* cardBackgroundWhite = nullptr;
  Sprite* cardBackgroundBlue = nullptr;
  Sprite* cardBackgroundOrange = nullptr;
  Sprite* cardBackgroundPurple = nullptr;
  Sprite* cardBackgroundBlueSmall = nullptr;
  Sprite* cardBackgroundOrangeSmall = nullptr;
  Sprite* cardBackgroundPurpleSmall = nullptr;
  Sprite* commonCoinsSprite = nullptr;
  Sprite* rareCoinsSprite = nullptr;
  Sprite* epicCoinsSprite = nullptr;
  Sprite* commonGemsSprite = nullptr;
  Sprite* rareGemsSprite = nullptr;
  Sprite* epicGemsSprite = nullptr;

  static inline ShopSprites* instance = nullptr;
  static void Bind(const Layout& layout);

  static Sprite* GetCardBackground(Rarity rarity, bool small);
  /// The coin pile of a chest's rarity.
  static Sprite* CoinsSprite(Rarity rarity);
  /// A few gems, a handful (exactly 3) or a heap (more).
  static Sprite* GemsSprite(int count);
};

}  // namespace vt
