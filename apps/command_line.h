#pragma once
// What the three programs share on their command lines: --version, exit 2 on a usage error,
// and the checks for values more than one of them takes.
#include <CLI/CLI.hpp>

#include <optional>
#include <regex>
#include <string>

namespace vt::apps {

inline constexpr int kUsageError = 2;

/// Adds --version (the project's version) to a program.
inline void AddVersion(CLI::App& cli) { cli.set_version_flag("--version", std::string(VT_VERSION)); }

/// Parses the command line. Empty when the program should go on; otherwise the exit code:
/// 0 after --help or --version, kUsageError after CLI11 has printed what was wrong.
inline std::optional<int> Parse(CLI::App& cli, int argc, char** argv) {
  try {
    cli.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : kUsageError;
  }
}

/// An http or https address with a host (an optional port and path), or one of `words`.
inline CLI::Validator BackendUrl(std::vector<std::string> words) {
  return CLI::Validator(
      [words](std::string& value) -> std::string {
        for (const auto& w : words)
          if (value == w) return {};
        static const std::regex url(R"(https?://([A-Za-z0-9._~-]+|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?(/\S*)?)");
        if (std::regex_match(value, url)) return {};
        std::string allowed;
        for (const auto& w : words) allowed += ", '" + w + "'";
        return "'" + value + "' is not an http:// or https:// address" + (allowed.empty() ? "" : " (nor" + allowed.substr(1) + ")");
      },
      "URL");
}

}  // namespace vt::apps
