#pragma once
#include <memory>

namespace vt {

class MainManager;
class Node;
class StartupService;

/// The platform services MainManager starts (analytics, game services, notifications, ads),
/// hosted on its node. While they live they are the game's services; when they go the
/// defaults return.
class PlatformStartups {
 public:
  PlatformStartups(MainManager& manager, Node* host);
  ~PlatformStartups();

 private:
  std::unique_ptr<StartupService> analytics_, platform_, notifications_, ads_;
};

}  // namespace vt
