/*
 * Gives each save test its own folder under /tmp and puts the process-wide state, meaning the
 * path, store, services, clock and random seed, into a known condition. Tests change `now` to move
 * the game clock.
 */
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/random.h"
#include "engine/platform/paths.h"
#include "game/save/tank_prefs.h"
#include "game/services/date_time.h"
#include "game/services/recording_services.h"

namespace vt::test {

/// A fresh persistent data folder, an unloaded store, recording services and a fixed clock.
class SaveFolderTest : public ::testing::Test {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/vt_save_XXXXXX";
    // mkdtemp fills in the X characters in place, so the template must be a writable array.
    dir = mkdtemp(tmpl);
    Paths::SetPersistent(dir);
    TankPrefs::Reset();
    Services::ResetToRecording();
    now = DateTime::FromCivil(2026, 12, 23, 10, 0, 0);
    GameClock::SetNowSource([this] { return now; });
    Random::Seed(1234);
  }
  void TearDown() override {
    // The clock source captures `this`, so it must go before the fixture is destroyed.
    GameClock::SetNowSource(nullptr);
    TankPrefs::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  RecordingServices& Recorded() { return RecordingServices::Instance(); }

  std::filesystem::path dir;
  DateTime now;
};

}  // namespace vt::test
