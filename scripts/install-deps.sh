#!/usr/bin/env bash
# Installs the Debian packages Vantorra builds, runs and tests with — only the missing ones.
# Idempotent and quiet when everything is already there.
#   install-deps.sh          everything `make test` needs (what CI runs)
#   install-deps.sh --play   only what building and running the game needs (`make play`)
set -euo pipefail

game=(
  build-essential cmake ninja-build pkg-config
  libbox2d-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core famfamfam-flag-png
  nlohmann-json3-dev libcpp-httplib-dev libboost-dev libssl-dev
  libsqlite3-dev libsqlitecpp-dev libpqxx-dev
  libspdlog-dev libfmt-dev libcli11-dev libstb-dev libbackward-cpp-dev libutfcpp-dev
  libfontconfig-dev fonts-wqy-microhei  # fonts found through fontconfig; a CJK fallback for names DejaVu cannot draw
  libnotify4  # desktop notifications (loaded at run time; the game runs without it)
)
testing=(
  postgresql  # the backend's tests run against a throw-away PostgreSQL cluster
  nginx  # two backends behind one proxy, as a self-hoster scales out
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb  # the window game measured headless by `make bench`
  desktop-file-utils  # the installed desktop entry is validated
  clang python3  # `make fuzz` (libFuzzer) and `make art` (the art generators)
)

packages=("${game[@]}")
[ "${1:-}" = "--play" ] || packages+=("${testing[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
echo "install-deps: done"
