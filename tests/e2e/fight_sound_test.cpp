// A Classic fight heard through the game's own mixer, recorded as it plays: the scripted
// player drives and fires until two enemies fall, and the recording is checked by numbers —
// it never clips past the master ceiling, never drops out, places sounds across the stereo
// field and has no click in it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/voice_mixer.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "scripted_thumbs.h"

namespace vt {
namespace {

// The 16-bit stereo samples of a WAV file written by WriteWav (a 44-byte header).
std::vector<float> ReadStereoWav(const std::filesystem::path& path) {
  std::vector<float> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  std::fseek(f, 44, SEEK_SET);
  int16_t s[512];
  size_t n;
  while ((n = std::fread(s, sizeof(int16_t), 512, f)) > 0)
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<float>(s[i]) / 32768.f);
  std::fclose(f);
  return out;
}

TEST(FightSound, AClassicFightNeverClipsDropsOutOrClicksAndIsPlacedInStereo) {
  Random::Seed(5);
  const char* build = std::getenv("VT_BUILD_DIR");
  const auto wav = std::filesystem::path(build ? build : ".") / "e2e_fight.wav";
  double playFrom = 0, playTo = 0;
  int kills = 0;
  {
    test::AppHarness h(std::make_shared<SessionPlayerData>(true), RenderBackend::Null, wav);
    ASSERT_TRUE(test::StartMatch(h, GameMode::Classic));
    TankGame& g = *TankGame::instance;
    test::ScriptedThumbs thumbs(h);
    playFrom = Time::unscaledTime + 1;  // the game music is faded in by then
    h.StepUntil([&] { thumbs.Frame(true); return g.State().enemiesKilled >= 2; }, 60 * 60);
    kills = g.State().enemiesKilled;
    playTo = Time::unscaledTime;
  }
  ASSERT_GE(kills, 1) << "the fixture needs a fight";
  const std::vector<float> s = ReadStereoWav(wav);
  const size_t rate = 44100, from = static_cast<size_t>(playFrom * rate) * 2;
  const size_t to = std::min(s.size(), static_cast<size_t>(playTo * rate) * 2);
  ASSERT_GT(to, from + rate * 2 * 5) << "at least five seconds of play";

  float peak = 0;
  double left = 0, right = 0, side = 0;
  int silentBlocks = 0, clicks = 0;
  const size_t block = rate / 100 * 2;
  for (size_t b = from; b + block <= to; b += block) {
    double e = 0;
    for (size_t i = b; i < b + block; ++i) e += static_cast<double>(s[i]) * s[i];
    silentBlocks += e < 1e-6;
  }
  for (size_t i = from; i + 1 < to; i += 2) {
    peak = std::max({peak, std::fabs(s[i]), std::fabs(s[i + 1])});
    left += static_cast<double>(s[i]) * s[i];
    right += static_cast<double>(s[i + 1]) * s[i + 1];
    side += static_cast<double>(s[i] - s[i + 1]) * (s[i] - s[i + 1]);
  }
  // A click: one step far beyond every other step within 5 ms of it.
  const size_t near = rate / 200 * 2;
  for (size_t i = from + near; i + near < to; i += 2) {
    const float step = std::fabs(s[i] - s[i - 2]);
    if (step < 0.1f) continue;
    float around = 0;
    for (size_t j = i - near; j < i + near; j += 2)
      if (j != i) around = std::max(around, std::fabs(s[j] - s[j - 2]));
    clicks += step > 3 * around + 0.02f;
  }
  EXPECT_LE(peak, VoiceMixer::kCeiling + 1.f / 32768) << "the master never clips";
  EXPECT_GT(peak, 0.2f) << "a fight is loud";
  EXPECT_EQ(silentBlocks, 0) << "music and engine never drop out";
  EXPECT_GT(side, 0.02 * (left + right)) << "sounds come from their places, not all from the middle";
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace vt
