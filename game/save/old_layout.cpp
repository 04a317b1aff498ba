#include "game/save/old_layout.h"

namespace vt {

void ConvertOldTankKeys() {}

}  // namespace vt
