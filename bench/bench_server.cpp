// Load on the backend from its own loopback load generator: N concurrent clients (64 by
// default), each signed in as its own player on a kept-alive connection, sending "challenge"
// and then "postSaveGame" for a bounded time each, on SQLite and on PostgreSQL (a throw-away
// cluster), with nginx serving a static JSON file of the same size as the ceiling when it is
// installed. Only 127.0.0.1 is ever contacted.
//   bench_server [--seconds S] [--clients N]
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "server/backend_server.h"
#include "tests/server/pg_cluster.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Result {
  double seconds = 0;
  int64_t requests = 0;
  int64_t errors = 0;
  double p50 = 0, p99 = 0;
  double Rate() const { return seconds > 0 ? requests / seconds : 0; }
};

// One request of a client; true when it was answered as expected.
using Step = std::function<bool(httplib::Client&)>;

Result Load(int port, int clients, double seconds, const std::function<Step(int)>& makeStep) {
  std::vector<std::vector<float>> latencies(clients);
  std::vector<int64_t> errors(clients, 0);
  std::vector<Step> steps;
  for (int i = 0; i < clients; ++i) steps.push_back(makeStep(i));
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  auto start = Clock::now();
  auto end = start;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_connection_timeout(5);
      c.set_read_timeout(10);
      latencies[i].reserve(200000);
      ++ready;
      while (!go) std::this_thread::yield();
      while (Clock::now() < end) {
        auto t0 = Clock::now();
        bool ok = steps[i](c);
        latencies[i].push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
        if (!ok) ++errors[i];
      }
    });
  while (ready < clients) std::this_thread::yield();
  start = Clock::now();
  end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  go = true;
  for (auto& t : threads) t.join();
  Result r;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<float> all;
  for (int i = 0; i < clients; ++i) {
    all.insert(all.end(), latencies[i].begin(), latencies[i].end());
    r.errors += errors[i];
  }
  r.requests = static_cast<int64_t>(all.size());
  if (!all.empty()) {
    auto at = [&](double q) {
      auto k = static_cast<size_t>(q * (all.size() - 1));
      std::nth_element(all.begin(), all.begin() + static_cast<long>(k), all.end());
      return static_cast<double>(all[k]);
    };
    r.p50 = at(0.50);
    r.p99 = at(0.99);
  }
  return r;
}

void Print(const char* what, const Result& r, double ceiling) {
  std::printf("%-34s %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms  errors %lld", what, r.Rate(), r.p50, r.p99,
              static_cast<long long>(r.errors));
  if (ceiling > 0) std::printf("  (%.2f of nginx)", r.Rate() / ceiling);
  std::printf("\n");
  std::fflush(stdout);
}

bool Answered(const httplib::Result& res) {
  if (!res || res->status != 200) return false;
  // The body's first member is "error"; Ok is 0.
  return res->body.rfind("{\"error\":0,", 0) == 0;
}

// A save of a realistic size: the Base64 of a few hundred keys of JSON.
std::string SampleSave() {
  json store = json::object();
  for (int i = 0; i < 300; ++i) store["key" + std::to_string(i)] = i * 37;
  std::string text = store.dump();
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3) {
    uint32_t n = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
    if (i + 2 < text.size()) n |= static_cast<unsigned char>(text[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < text.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

struct Run {
  const char* name;
  std::string database;
};

struct Row {
  std::string what;
  Result result;
};

// Runs both routes against one storage; returns the size of a "challenge" answer.
size_t BenchBackend(const Run& run, int clients, double seconds, std::vector<Row>& rows) {
  vt::server::ServerOptions options;
  options.database = run.database;
  options.seedBotsPerTank = 50;
  options.settings.threads = clients + 8;  // a kept-alive connection holds a request thread
  options.settings.databaseConnections = 16;
  std::string error;
  auto server = vt::server::BackendServer::Start(options, &error);
  if (!server) {
    std::printf("%s: the server did not start: %s\n", run.name, error.c_str());
    return 0;
  }
  int port = server->Port();
  std::vector<json> tokens(clients);
  {
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < clients; ++i) {
      json body = {{"playerId", "bench-" + std::to_string(i)}, {"authCode", "bench-secret-" + std::to_string(i)}};
      auto res = c.Post("/api/vtr/connectWithGooglePlayGames", body.dump(), "application/json");
      tokens[i] = json::parse(res->body)["sessionToken"];
    }
  }
  size_t answerSize = 0;
  {
    httplib::Client c("127.0.0.1", port);
    auto res = c.Post("/api/vtr/challenge", json{{"token", tokens[0]}, {"rating", 500}}.dump(), "application/json");
    if (res) answerSize = res->body.size();
  }
  auto challenge = Load(port, clients, seconds, [&](int i) -> Step {
    std::string body = json{{"token", tokens[i]}, {"rating", (i * 97) % 1000}}.dump();
    return [body](httplib::Client& c) { return Answered(c.Post("/api/vtr/challenge", body, "application/json")); };
  });
  std::string save = SampleSave();
  auto post = Load(port, clients, seconds, [&](int i) -> Step {
    std::string body = json{{"token", tokens[i]}, {"saveData", save}}.dump();
    return [body](httplib::Client& c) { return Answered(c.Post("/api/vtr/postSaveGame", body, "application/json")); };
  });
  rows.push_back({std::string(run.name) + " challenge", challenge});
  rows.push_back({std::string(run.name) + " postSaveGame (" + std::to_string(save.size() / 1024) + " KiB)", post});
  return answerSize;
}

// nginx on 127.0.0.1 serving one static file of `size` bytes; nullopt when nginx is absent.
std::optional<Result> BenchNginx(size_t size, int clients, double seconds) {
  std::string exe;
  for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"})
    if (std::filesystem::exists(p)) exe = p;
  if (exe.empty()) return std::nullopt;
  char tmpl[] = "/tmp/vt-nginx-XXXXXX";
  if (!mkdtemp(tmpl)) return std::nullopt;
  std::filesystem::path dir = tmpl;
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  {
    std::ofstream f(dir / "challenge.json");
    std::string body = "{\"error\":0,\"message\":\"\",\"payload\":\"" + std::string(size > 40 ? size - 40 : 0, 'x') + "\"}";
    f << body;
  }
  std::filesystem::permissions(dir / "challenge.json", std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                                           std::filesystem::perms::group_read);
  int port = vt::testing::PgCluster::FreePortForTools();
  {
    std::ofstream conf(dir / "nginx.conf");
    conf << "worker_processes 4;\nerror_log " << (dir / "error.log").string() << ";\npid " << (dir / "nginx.pid").string()
         << ";\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n  client_body_temp_path " << dir.string()
         << ";\n  proxy_temp_path " << dir.string() << ";\n  fastcgi_temp_path " << dir.string() << ";\n  uwsgi_temp_path "
         << dir.string() << ";\n  scgi_temp_path " << dir.string() << ";\n  keepalive_requests 1000000;\n  server {\n    listen 127.0.0.1:"
         << port << ";\n    root " << dir.string() << ";\n    location / { default_type application/json; }\n  }\n}\n";
  }
  pid_t pid = fork();
  if (pid == 0) {
    execl(exe.c_str(), exe.c_str(), "-c", (dir / "nginx.conf").c_str(), "-p", dir.c_str(), "-g", "daemon off;",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait (bounded) until it accepts connections.
  bool up = false;
  for (int i = 0; i < 500 && !up; ++i) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(0, 10000);
    up = static_cast<bool>(c.Get("/challenge.json"));
  }
  std::optional<Result> r;
  if (up)
    r = Load(port, clients, seconds, [](int) -> Step {
      return [](httplib::Client& c) {
        auto res = c.Get("/challenge.json");
        return res && res->status == 200;
      };
    });
  kill(pid, SIGQUIT);
  waitpid(pid, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2;
  int clients = 64;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--clients")) clients = std::atoi(argv[++i]);
  }
  seconds = std::clamp(seconds, 0.1, 60.0);  // bounded, whatever is asked
  clients = std::clamp(clients, 1, 256);
  vt::Log::SetEnabled(false);  // one line per request would swamp the report
  std::printf("backend load: %d clients, %.1f s per route, 127.0.0.1 only\n", clients, seconds);

  char tmpl[] = "/tmp/vt-bench-server-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  std::vector<Row> rows;
  size_t answerSize = BenchBackend({"sqlite", "sqlite:" + (dir / "bench.db").string()}, clients, seconds, rows);
  auto& pg = vt::testing::PgCluster::Shared();
  if (pg.Available()) BenchBackend({"postgresql", pg.Url()}, clients, seconds, rows);
  // The ceiling: nginx serving a file as large as a "challenge" answer, in the same run.
  auto nginx = BenchNginx(answerSize, clients, seconds);
  double ceiling = nginx ? nginx->Rate() : 0;
  if (nginx)
    Print(("nginx static JSON, " + std::to_string(answerSize) + " B").c_str(), *nginx, 0);
  else
    std::printf("nginx static JSON                  skipped: nginx is not installed\n");
  for (const auto& row : rows) Print(row.what.c_str(), row.result, ceiling);
  if (!pg.Available()) std::printf("postgresql                         skipped: %s\n", pg.Why().c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
