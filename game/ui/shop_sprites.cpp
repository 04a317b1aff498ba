/*
 * Fills one shared table of card, coin and gem pictures from a layout and answers lookups by
 * rarity or count from it. Bind has to run first: until it has set `instance`, each getter returns
 * null instead of a picture.
 */
#include "game/ui/shop_sprites.h"

#include "engine/ui/image.h"
#include "engine/ui/layout.h"

namespace vt {

void ShopSprites::Bind(const Layout& layout) {
  // Static, so the table outlives this call and `instance` stays valid; binding again overwrites
  // the same table.
  static ShopSprites sprites;
  auto get = [&](const char* name) { return layout.Get<Image>(name)->sprite; };
  sprites.cardBackgroundWhite = get("Card White");
  sprites.cardBackgroundBlue = get("Card Blue");
  sprites.cardBackgroundOrange = get("Card Orange");
  sprites.cardBackgroundPurple = get("Card Purple");
  sprites.cardBackgroundBlueSmall = get("Card Blue Small");
  sprites.cardBackgroundOrangeSmall = get("Card Orange Small");
  sprites.cardBackgroundPurpleSmall = get("Card Purple Small");
  sprites.commonCoinsSprite = get("Coins Common");
  sprites.rareCoinsSprite = get("Coins Rare");
  sprites.epicCoinsSprite = get("Coins Epic");
  sprites.commonGemsSprite = get("Gems Common");
  sprites.rareGemsSprite = get("Gems Rare");
  sprites.epicGemsSprite = get("Gems Epic");
  instance = &sprites;
}

Sprite* ShopSprites::GetCardBackground(Rarity rarity, bool small) {
  if (!instance) return nullptr;
  const ShopSprites& s = *instance;
  // The small set has no white card, so a rarity other than Rare or Epic falls back to blue here,
  // while the large set falls back to white.
  if (small) {
    if (rarity == Rarity::Rare) return s.cardBackgroundOrangeSmall;
    if (rarity == Rarity::Epic) return s.cardBackgroundPurpleSmall;
    return s.cardBackgroundBlueSmall;
  }
  switch (rarity) {
    case Rarity::Common: return s.cardBackgroundBlue;
    case Rarity::Rare: return s.cardBackgroundOrange;
    case Rarity::Epic: return s.cardBackgroundPurple;
    default: return s.cardBackgroundWhite;
  }
}

Sprite* ShopSprites::CoinsSprite(Rarity rarity) {
  if (!instance) return nullptr;
  if (rarity == Rarity::Epic) return instance->epicCoinsSprite;
  if (rarity == Rarity::Rare) return instance->rareCoinsSprite;
  return instance->commonCoinsSprite;
}

Sprite* ShopSprites::GemsSprite(int count) {
  if (!instance) return nullptr;
  // Zero and negative counts also land here; 3 gives the rare pile and 4 or more the epic one.
  if (count <= 2) return instance->commonGemsSprite;
  if (count == 3) return instance->rareGemsSprite;
  return instance->epicGemsSprite;
}

}  // namespace vt
