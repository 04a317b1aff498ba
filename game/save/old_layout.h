#pragma once

namespace vt {

/// The oldest save layout kept a tank's upgrade in three keys and no card count: for every
/// unlocked tank, grant all the cards of its rarity and take the largest of the three levels.
void ConvertOldTankKeys();

}  // namespace vt
