#pragma once
#include <string>
#include <string_view>

namespace vt {

/// The backend inside the game's own process: the game's default when no backend address is
/// configured, so sign-in, cloud save and the arena work on a fresh machine.
class EmbeddedBackend {
 public:
  /// Starts it once on 127.0.0.1 (a free port) with its SQLite file in the persistent data
  /// folder, seeded with bot challenges; returns the base address ("http://…/api/vtr/"),
  /// or empty text (logged) when it could not start.
  static std::string Start();
  static void Stop();
  static bool Running();
};

/// The backend base address the game uses: `commandLine` (--backend) when given — "none" for
/// offline, "embedded" for the in-process one, else an address — then the "backendUrl" of
/// assets/config/online.json, else the embedded backend. An address without the route path
/// gets "/api/vtr/" appended.
std::string ResolveBackendBaseUrl(std::string_view commandLine);

}  // namespace vt
