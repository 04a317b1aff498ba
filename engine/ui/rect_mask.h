#pragma once
#include "engine/core/component.h"

namespace vt {

/// Shows its node's children only inside its rectangle (a scroll view's viewport), and lets
/// pointers reach them only there.
class RectMask : public Component {};

}  // namespace vt
