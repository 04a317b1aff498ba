#pragma once
// A throw-away PostgreSQL cluster for one test binary: initdb into a temporary folder, start
// it on 127.0.0.1 at a free port, drop it at exit. When the server binaries are missing the
// cluster stays unavailable and says why; tests then skip with that message.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace vt::testing {

class PgCluster {
 public:
  /// The cluster of this process, started on first use.
  static PgCluster& Shared() {
    static PgCluster cluster;
    return cluster;
  }

  bool Available() const { return !url_.empty(); }
  const std::string& Why() const { return why_; }
  /// "postgresql://postgres@127.0.0.1:PORT/postgres"
  const std::string& Url() const { return url_; }

  /// Stops the server, keeping its data, and starts it again on the same port: what a backend
  /// does while its database is away.
  bool StopServer() { return Run(bin_ / "pg_ctl", {"-D", dataDir_.string(), "-m", "fast", "-w", "stop"}) == 0; }
  bool StartServer() {
    return Run(bin_ / "pg_ctl", {"-D", dataDir_.string(), "-o", startOptions_, "-l", (dataDir_.parent_path() / "log").string(), "-w", "start"}) == 0;
  }

  /// Empties the database: every table of the previous test goes.
  void Wipe() {
    pqxx::connection c(url_);
    pqxx::nontransaction w(c);
    w.exec("DROP SCHEMA IF EXISTS public CASCADE");
    w.exec("CREATE SCHEMA public");
  }

  ~PgCluster() {
    if (!dataDir_.empty()) {
      Run(bin_ / "pg_ctl", {"-D", dataDir_.string(), "-m", "immediate", "-w", "stop"});
      std::error_code ec;
      std::filesystem::remove_all(dataDir_.parent_path(), ec);
    }
  }

 private:
  PgCluster() {
    bin_ = FindBin();
    if (bin_.empty()) {
      why_ = "PostgreSQL server binaries (initdb, pg_ctl under /usr/lib/postgresql/*/bin) are not installed";
      return;
    }
    char tmpl[] = "/tmp/vt-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
      why_ = "cannot create a temporary folder for the cluster";
      return;
    }
    std::filesystem::path root = tmpl;
    std::filesystem::permissions(root, std::filesystem::perms::all);
    dataDir_ = root / "data";
    asRoot_ = geteuid() == 0;
    if (asRoot_) {
      // initdb refuses to run as root: the cluster belongs to the postgres user.
      if (std::system(("chown postgres " + root.string()).c_str()) != 0) {
        why_ = "cannot hand the cluster folder to the postgres user";
        dataDir_.clear();
        return;
      }
    }
    if (Run(bin_ / "initdb", {"-D", dataDir_.string(), "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8",
                              "--locale=C"}) != 0) {
      why_ = "initdb failed";
      dataDir_.clear();
      return;
    }
    int port = FreePort();
    std::string opts = "-p " + std::to_string(port) + " -k " + root.string() +
                       " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
                       " -c max_connections=200";
    startOptions_ = opts;
    if (Run(bin_ / "pg_ctl", {"-D", dataDir_.string(), "-o", opts, "-l", (root / "log").string(), "-w", "start"}) != 0) {
      why_ = "pg_ctl could not start the cluster";
      return;
    }
    url_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port) + "/postgres";
  }

  static std::filesystem::path FindBin() {
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
      if (std::filesystem::exists(e.path() / "bin" / "initdb") && std::filesystem::exists(e.path() / "bin" / "pg_ctl"))
        found.push_back(e.path() / "bin");
    if (found.empty()) return {};
    std::sort(found.begin(), found.end());
    return found.back();
  }

  /// A port nobody listens on at this moment (for other throw-away servers).
 public:
  static int FreePortForTools() { return FreePort(); }

 private:
  static int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
  }

  int Run(const std::filesystem::path& exe, const std::vector<std::string>& args) const {
    std::string cmd = asRoot_ ? "runuser -u postgres -- " : "";
    cmd += "'" + exe.string() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " > /dev/null 2>&1";
    return std::system(cmd.c_str());
  }

  std::filesystem::path bin_;
  std::filesystem::path dataDir_;
  std::string startOptions_;
  bool asRoot_ = false;
  std::string url_;
  std::string why_;
};

}  // namespace vt::testing
