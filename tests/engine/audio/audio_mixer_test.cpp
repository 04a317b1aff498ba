/*
 * Checks the conversion between decibels and linear gain, and that setting an exposed parameter
 * changes the gain of its own group and no other. The second test works on a local mixer rather
 * than the shared AudioMixer::Main().
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"

namespace vt {
namespace {

TEST(AudioMixer, DecibelsMapToLinearGainAndBack) {
  struct Case {
    float db, linear;
  };
  // Gain is 10^(dB / 20): -20 gives 10^-1 = 0.1 and 6.0206 gives 2. From -80 down the expected
  // gain is 0.
  const Case cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {-40, 0.01f}, {6.0206f, 2}, {-80, 0}, {-120, 0}};
  for (auto c : cases) {
    EXPECT_NEAR(AudioMixer::DbToLinear(c.db), c.linear, 1e-4f) << c.db;
    // Zero has no finite logarithm, so the silent rows are not converted back; the -80 floor is
    // checked after the loop.
    if (c.linear > 0) {
      EXPECT_NEAR(AudioMixer::LinearToDb(c.linear), c.db, 1e-3f) << c.linear;
    }
  }
  EXPECT_EQ(AudioMixer::LinearToDb(0), -80);
  EXPECT_EQ(AudioMixer::LinearToDb(-1), -80);
}

TEST(AudioMixer, ExposedParametersSetTheirGroupsOnly) {
  AudioMixer mixer;
  for (const char* name : {"Music", "Effects", "Engine", "UI"}) EXPECT_NE(mixer.FindGroup(name), nullptr) << name;
  EXPECT_TRUE(mixer.SetFloat("MusicVolume", -20));
  EXPECT_TRUE(mixer.SetFloat("EffectsVolume", -6.0206f));
  EXPECT_FALSE(mixer.SetFloat("UIVolume", -20));  // the UI group has no exposed parameter
  EXPECT_FALSE(mixer.SetFloat("", 0));
  float db = 1;
  EXPECT_TRUE(mixer.GetFloat("MusicVolume", db));
  EXPECT_EQ(db, -20);
  EXPECT_TRUE(mixer.GetFloat("EngineVolume", db));
  EXPECT_EQ(db, 0);
  EXPECT_FALSE(mixer.GetFloat("Nope", db));
  EXPECT_NEAR(mixer.GroupGain(mixer.FindGroup("Music")), 0.1f, 1e-5f);
  EXPECT_NEAR(mixer.GroupGain(mixer.FindGroup("Effects")), 0.5f, 1e-4f);
  EXPECT_EQ(mixer.GroupGain(mixer.FindGroup("UI")), 1);
  EXPECT_EQ(mixer.GroupGain(nullptr), 1);
  mixer.ResetParameters();
  EXPECT_EQ(mixer.GroupGain(mixer.FindGroup("Music")), 1);
}

}  // namespace
}  // namespace vt
