// vantorra-server: the backend service on its own.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  CLI::App cli{"Vantorra backend service"};
  std::string host = "127.0.0.1", db = "sqlite:vantorra.db", adminSecretFile, tlsCert, tlsKey;
  int port = 8080, seedBots = 0;
  cli.add_option("--host", host, "address to listen on");
  cli.add_option("--port", port, "port to listen on");
  cli.add_option("--db", db, "sqlite:PATH or postgresql://…");
  cli.add_option("--seed-bots", seedBots, "bot challenges to seed");
  cli.add_option("--admin-secret-file", adminSecretFile, "file holding the admin secret");
  auto* cert = cli.add_option("--tls-cert", tlsCert, "TLS certificate (PEM)");
  auto* key = cli.add_option("--tls-key", tlsKey, "TLS private key (PEM)");
  cert->needs(key);
  key->needs(cert);
  CLI11_PARSE(cli, argc, argv);

  std::fprintf(stderr, "vantorra-server: the backend service is not available in this build yet\n");
  return 2;
}
