// Any bytes from a client: the backend's HTTP parsing, limits and routes answer them (or
// refuse them) without crashing, over a real SQLite database.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "server/backend_server.h"

namespace {
vt::server::BackendServer& Server() {
  static std::unique_ptr<vt::server::BackendServer> server = [] {
    vt::Log::SetEnabled(false);
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    vt::server::ServerOptions options;
    options.database = "sqlite:" + (base / ("vt-fuzz-request-" + std::to_string(getpid()) + ".db")).string();
    options.seedBotsPerTank = 3;
    options.adminSecret = "fuzz-admin-secret";
    options.settings.threads = 1;
    options.settings.maxBodyBytes = 4096;
    auto s = vt::server::BackendServer::Start(options);
    if (!s) std::abort();
    return s;
  }();
  return *server;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string answers = Server().AnswerBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  // Every answer is a whole HTTP/1.1 response.
  if (size > 0 && answers.rfind("HTTP/1.", 0) != 0) std::abort();
  return 0;
}
