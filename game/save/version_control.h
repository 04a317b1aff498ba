#pragma once

namespace vt {

/// Brings a store written by an older release up to this one, each time the main menu starts,
/// and decides whether the what's-new popup is shown.
class VersionControl {
 public:
  /// The data version of this release.
  static constexpr int CurrentVersionNumber = 220;

  static void Process();
  static int GetVersion();
  /// Stores "version" and asks for a deferred save.
  static void SetVersion(int version);
};

}  // namespace vt
