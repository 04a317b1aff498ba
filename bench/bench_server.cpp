// The backend as shipped (the vantorra-server program with assets/config/backend.json) under
// wrk, side by side with nginx serving a static file as large as a "challenge" answer, in the
// same run: 64 kept-alive connections, "challenge" and "postSaveGame", on SQLite and on
// PostgreSQL (a throw-away cluster). Each figure is the min/median/max of several rounds.
// Only 127.0.0.1 is ever contacted.
//   bench_server [--seconds S] [--connections N] [--rounds R]
#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/pg_cluster.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Rate is in requests per second and the percentiles are in milliseconds. Errors adds socket
// errors to answers the Lua script rejected.
struct Result {
  double rate = 0, p50 = 0, p99 = 0;
  long long requests = 0, errors = 0;
};

// Looks in three fixed folders rather than in PATH and returns the first match, or an empty string
// when there is none.
std::string Which(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/usr/local/bin/"})
    if (fs::exists(std::string(dir) + name)) return std::string(dir) + name;
  return {};
}

// Starts argv[0] as a child with its output sent to log. The path must be complete, because execv
// does not search PATH. Returns the child's pid, or -1 if fork failed, which Stop ignores.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& log) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    // execv wants a null-terminated array of char pointers. They point into argv's strings, which
    // stay alive until the new program replaces this one.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv failed. _exit skips the exit handlers and does not flush stdio buffers
    // copied from the parent, which could otherwise print the same text twice.
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid, int sig) {
  // The guard matters: kill with pid -1 would signal every process this user may signal, and 0 the
  // whole process group. -1 is also the value both server structs hold when nothing was started.
  if (pid <= 0) return;
  kill(pid, sig);
  // Waits for the child to end, so no zombie stays behind and its port is released before the
  // caller goes on.
  waitpid(pid, nullptr, 0);
}

// Any HTTP answer counts as up, whatever its status. A try waits at most 20 ms for the connection
// and then pauses 10 ms, so refused connections use up the 500 tries in about 5 seconds.
bool WaitUntilUp(int port, const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(0, 20000);
    if (c.Get(path.c_str())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

double Millis(const std::string& text) {
  double v = std::atof(text.c_str());
  // "us" and "ms" are tested before the bare "s" they both contain. "850.00us" gives 0.85 and
  // "1.20s" gives 1200.
  if (text.find("us") != std::string::npos) return v / 1000;
  if (text.find("ms") != std::string::npos) return v;
  if (text.find('s') != std::string::npos) return v * 1000;
  return v;
}

// wrk with `connections` kept-alive connections for `seconds`; a request body when given.
std::optional<Result> Wrk(const std::string& url, int connections, double seconds, const std::string& body,
                          const fs::path& dir) {
  static const std::string wrk = Which("wrk");
  if (wrk.empty()) return std::nullopt;
  fs::path script = dir / "request.lua";
  {
    // The inner block closes the stream, so the whole script is on disk before wrk reads it.
    std::ofstream s(script);
    s << "wrk.headers[\"Content-Type\"] = \"application/json\"\n";
    // Lua's long brackets take the JSON as it is, quotes included, as long as the body does not
    // contain "]==]". With an empty body wrk sends its default GET.
    if (!body.empty()) s << "wrk.method = \"POST\"\nwrk.body = [==[" << body << "]==]\n";
    // A request is an error unless it is answered 200 with "error" 0 (nginx's file starts so too).
    s << "response = function(status, headers, b)\n"
         "  if status ~= 200 or string.sub(b, 1, 11) ~= '{\"error\":0,' then wrk.thread:set('bad', (wrk.thread:get('bad') or 0) + 1) end\n"
         "end\n"
         "threads = {}\nsetup = function(t) table.insert(threads, t) end\n"
         "done = function(summary, latency, requests)\n"
         "  local bad = 0\n  for _, t in ipairs(threads) do bad = bad + (t:get('bad') or 0) end\n"
         "  io.write(string.format('BAD %d\\n', bad))\nend\n";
  }
  // wrk refuses to run with fewer connections than threads. 64 connections give 4 threads with 16
  // each, and 2 connections give 2 threads.
  const int threads = std::min(4, connections);
  // The duration is passed in whole seconds, rounded to the nearest and at least 1, so 2.5 becomes
  // 3.
  std::string cmd = wrk + " -t" + std::to_string(threads) + " -c" + std::to_string(connections) + " -d" +
                    std::to_string(std::max(1, static_cast<int>(seconds + 0.5))) + "s --latency -s " + script.string() +
                    " " + url + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  Result r;
  char line[512];
  long long socketErrors = 0, bad = 0;
  while (fgets(line, sizeof line, p)) {
    std::string l(line);
    char a[64], b[64];
    // The leading space in the format skips any indentation, and %63s leaves room for the
    // terminator in the 64-byte buffer.
    if (std::sscanf(line, " 50%% %63s", a) == 1) r.p50 = Millis(a);
    if (std::sscanf(line, " 99%% %63s", a) == 1) r.p99 = Millis(a);
    if (l.find("Requests/sec:") != std::string::npos) r.rate = std::atof(l.c_str() + l.find(':') + 1);
    if (std::sscanf(line, " %lld requests in %63s", &r.requests, a) == 1) {
    }
    // wrk prints this line only when there were such errors, so the count otherwise stays 0.
    // "connect 1, read 2, write 0, timeout 3" adds up to 6.
    if (l.find("Socket errors") != std::string::npos) {
      long long c = 0, rd = 0, w = 0, t = 0;
      if (std::sscanf(l.c_str() + l.find(':') + 1, " connect %lld, read %lld, write %lld, timeout %lld", &c, &rd, &w, &t) == 4)
        socketErrors = c + rd + w + t;
    }
    // Printed by the script's done hook. Each wrk thread counts rejected answers in its own Lua
    // state, and the hook sums them.
    if (std::sscanf(line, "BAD %lld", &bad) == 1) {
    }
    (void)b;
  }
  pclose(p);
  r.errors = socketErrors + bad;
  return r;
}

struct Figures {
  std::vector<Result> rounds;
  // A measurement that could not be made adds nothing, so the summary covers just the rounds that
  // ran.
  void Add(const std::optional<Result>& r) {
    if (r) rounds.push_back(*r);
  }
};

// Formats the smallest, middle and largest value, working on a sorted copy. The middle is index
// size / 2: the second of three values, or the third of four. A single value is shown three times.
template <class F>
std::string Triple(const std::vector<double>& values, F fmt) {
  if (values.empty()) return "-";
  std::vector<double> v = values;
  std::sort(v.begin(), v.end());
  return fmt(v.front()) + " / " + fmt(v[v.size() / 2]) + " / " + fmt(v.back());
}

std::string Fixed(double v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// A save of a realistic size: the Base64 of a few hundred keys of JSON.
std::string SampleSave() {
  json store = json::object();
  for (int i = 0; i < 300; ++i) store["key" + std::to_string(i)] = i * 37;
  std::string text = store.dump();
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Three bytes form a 24-bit number that is cut into four 6-bit indexes. The text starts with
  // {"k, bytes 0x7B 0x22 0x6B, which give 30, 50, 9 and 43, so "eyJr". One or two bytes left at
  // the end are padded with "==" or "=".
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

// The shipped server on one database; signs in one player for the requests.
struct ShippedServer {
  pid_t pid = -1;
  int port = 0;
  json token;
  // Serves as the ready flag as well: it stays 0 unless start, sign-in and a first challenge all
  // got an answer. Its value also sets the size of nginx's file.
  size_t challengeSize = 0;

  // A failed step returns early and leaves Up() false. The object still counts as constructed, so
  // its destructor stops the process.
  ShippedServer(const fs::path& exe, const std::string& database, const fs::path& dir) {
    port = vt::testing::PgCluster::FreePortForTools();
    pid = Spawn({exe.string(), "--port", std::to_string(port), "--db", database, "--seed-bots", "50"}, dir / "server.log");
    if (!WaitUntilUp(port, "/api/vtr/")) return;
    httplib::Client c("127.0.0.1", port);
    auto res = c.Post("/api/vtr/connectWithGooglePlayGames",
                      json{{"playerId", "bench-1"}, {"authCode", "bench-secret-1"}}.dump(), "application/json");
    if (!res || res->status != 200) return;
    // Later requests need this token, so sign-in comes before the first challenge.
    token = json::parse(res->body)["sessionToken"];
    auto one = c.Post("/api/vtr/challenge", json{{"token", token}, {"rating", 500}}.dump(), "application/json");
    if (one) challengeSize = one->body.size();
  }
  ~ShippedServer() { Stop(pid, SIGTERM); }
  bool Up() const { return challengeSize > 0; }
  std::string Url(const char* route) const { return "http://127.0.0.1:" + std::to_string(port) + "/api/vtr/" + route; }
};

struct Nginx {
  pid_t pid = -1;
  int port = 0;
  // When nginx is missing or does not answer, port ends as 0 and main skips its measurements.
  Nginx(size_t size, const fs::path& dir) {
    std::string exe = Which("nginx");
    if (exe.empty()) return;
    fs::create_directories(dir / "www");
    fs::permissions(dir, fs::perms::all);
    fs::permissions(dir / "www", fs::perms::all);
    {
      std::ofstream f(dir / "www" / "challenge.json");
      // The text around the filler takes 37 bytes, so a size of 1000 gives 960 x's and 997 bytes
      // in all. The test against 40 keeps the unsigned subtraction from wrapping. The opening
      // matches the prefix the wrk script checks.
      f << "{\"error\":0,\"message\":\"\",\"payload\":\"" << std::string(size > 40 ? size - 40 : 0, 'x') << "\"}";
    }
    fs::permissions(dir / "www" / "challenge.json", fs::perms::all);
    port = vt::testing::PgCluster::FreePortForTools();
    std::ofstream conf(dir / "nginx.conf");
    const std::string d = dir.string();
    // The temporary paths keep nginx's working files inside this folder. The high
    // keepalive_requests stops nginx from closing connections after its much lower default, which
    // would add reconnects to the figures.
    conf << "worker_processes 4;\nerror_log " << d << "/error.log;\npid " << d << "/nginx.pid;\n"
         << "events { worker_connections 4096; }\nhttp {\n  access_log off;\n  client_body_temp_path " << d
         << ";\n  proxy_temp_path " << d << ";\n  fastcgi_temp_path " << d << ";\n  uwsgi_temp_path " << d
         << ";\n  scgi_temp_path " << d << ";\n  keepalive_requests 1000000;\n  server {\n    listen 127.0.0.1:" << port
         << ";\n    root " << d << "/www;\n    location / { default_type application/json; }\n  }\n}\n";
    // Flushes the configuration to disk before nginx starts and reads it.
    conf.close();
    // "daemon off;" keeps the master process in the foreground, so the pid from Spawn remains the
    // one to signal.
    pid = Spawn({exe, "-c", (dir / "nginx.conf").string(), "-p", d, "-g", "daemon off;"}, dir / "nginx.out");
    if (!WaitUntilUp(port, "/challenge.json")) port = 0;
  }
  // SIGQUIT asks nginx for a graceful shutdown.
  ~Nginx() { Stop(pid, SIGQUIT); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/challenge.json"; }
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2;
  int connections = 64, rounds = 3;
  // The bound guarantees that a value follows the option, so an option in last place is ignored.
  // Unknown arguments are passed over.
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--connections")) connections = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[++i]);
  }
  seconds = std::clamp(seconds, 1.0, 30.0);  // bounded, whatever is asked
  connections = std::clamp(connections, 1, 1024);
  rounds = std::clamp(rounds, 1, 9);
  // Found from this program's own location, not the working directory: build/bench/bench_server
  // leads to build/apps/vantorra-server.
  const fs::path exe = fs::canonical("/proc/self/exe").parent_path().parent_path() / "apps" / "vantorra-server";
  std::printf("backend as shipped vs nginx: wrk, %d kept-alive connections, %.0f s a figure, %d rounds, 127.0.0.1 only\n",
              connections, seconds, rounds);
  if (Which("wrk").empty()) {
    std::printf("skipped: wrk is not installed (apt-get install wrk)\n");
    return 0;
  }
  if (!fs::exists(exe)) {
    std::printf("skipped: %s is not built\n", exe.c_str());
    return 0;
  }
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char tmpl[] = "/tmp/vt-bench-server-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  fs::permissions(dir, fs::perms::all);  // nginx's workers run as another user

  struct Backend {
    const char* name;
    std::string database;
  };
  std::vector<Backend> backends{{"sqlite", "sqlite:" + (dir / "bench.db").string()}};
  auto& pg = vt::testing::PgCluster::Shared();
  if (pg.Available()) backends.push_back({"postgresql", pg.Url()});

  // Rows of (what, rounds); nginx is measured in every round next to each backend figure.
  std::vector<std::pair<std::string, Figures>> rows;
  std::vector<std::pair<std::string, std::vector<double>>> ratios;
  Figures nginxFigures;
  const std::string save = SampleSave();
  for (const auto& b : backends) {
    fs::create_directories(dir / b.name);
    // Lives for one pass of the loop, as does nginx below, so both are stopped before the next
    // backend starts.
    ShippedServer server(exe, b.database, dir / b.name);
    if (!server.Up()) {
      std::printf("%s: the server did not come up (see %s)\n", b.name, (dir / b.name / "server.log").c_str());
      continue;
    }
    // Started anew for each backend because the file size comes from that backend's own challenge
    // answer.
    Nginx nginx(server.challengeSize, dir / (std::string("nginx-") + b.name));
    Figures challenge, post;
    std::vector<double> ratio;
    for (int r = 0; r < rounds; ++r) {
      // The three runs of a round follow one another, so a change in the machine's load between
      // rounds affects the challenge and nginx figures in a similar way.
      auto c = Wrk(server.Url("challenge"), connections, seconds, json{{"token", server.token}, {"rating", 500}}.dump(), dir);
      auto n = nginx.port ? Wrk(nginx.Url(), connections, seconds, "", dir) : std::nullopt;
      auto s = Wrk(server.Url("postSaveGame"), connections, seconds, json{{"token", server.token}, {"saveData", save}}.dump(), dir);
      challenge.Add(c);
      nginxFigures.Add(n);
      post.Add(s);
      // Dividing within the round gives, say, 30000 / 60000 = 0.50. A round lacking either figure,
      // or with an nginx rate of 0, is left out.
      if (c && n && n->rate > 0) ratio.push_back(c->rate / n->rate);
    }
    rows.push_back({std::string(b.name) + " challenge (" + std::to_string(server.challengeSize) + " B)", challenge});
    rows.push_back({std::string(b.name) + " postSaveGame (" + std::to_string(save.size() / 1024) + " KiB)", post});
    ratios.push_back({b.name, ratio});
  }
  // Pools the nginx rounds of all backends: two backends with 3 rounds each give up to 6 values.
  rows.push_back({"nginx static file", nginxFigures});

  std::printf("%-34s %-28s %-26s %-26s %s\n", "min / median / max", "req/s", "p50 ms", "p99 ms", "errors");
  for (const auto& [what, f] : rows) {
    // Splits the rounds into columns that are sorted separately, so the median rate and the median
    // p99 in one row may come from different rounds.
    std::vector<double> rate, p50, p99, errors;
    for (const auto& r : f.rounds) {
      rate.push_back(r.rate);
      p50.push_back(r.p50);
      p99.push_back(r.p99);
      errors.push_back(static_cast<double>(r.errors));
    }
    std::printf("%-34s %-28s %-26s %-26s %s\n", what.c_str(), Triple(rate, [](double v) { return Fixed(v, 0); }).c_str(),
                Triple(p50, [](double v) { return Fixed(v, 2); }).c_str(),
                Triple(p99, [](double v) { return Fixed(v, 2); }).c_str(),
                Triple(errors, [](double v) { return Fixed(v, 0); }).c_str());
  }
  for (const auto& [name, ratio] : ratios)
    std::printf("%s challenge / nginx (same round)   %s\n", name.c_str(),
                Triple(ratio, [](double v) { return Fixed(v, 2); }).c_str());
  if (!pg.Available()) std::printf("postgresql skipped: %s\n", pg.Why().c_str());
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
