/*
 * Reads the old per-tank keys and writes the Cards and Level keys that PlayerDataManager uses. It
 * doesn't save, and a second run would overwrite both keys again for every unlocked tank.
 */
#include "game/save/old_layout.h"

#include <algorithm>

#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"

namespace vt {

void ConvertOldTankKeys() {
  Variables& v = PlayerDataManager::variables();
  for (const Tank& tank : v.tanks) {
    if (TankPrefs::GetInt(tank.id + "_unlocked") != 1) continue;
    TankPrefs::SetInt(tank.id + "Cards", v.GetMaxTankCardCount(tank));
    // Armor 2, Gun 4 and Tracks 1 become level 4.
    const int level = std::max({TankPrefs::GetInt(tank.id + "Armor"), TankPrefs::GetInt(tank.id + "Gun"),
                                TankPrefs::GetInt(tank.id + "Tracks")});
    TankPrefs::SetInt(tank.id + "Level", level);
  }
}

}  // namespace vt
