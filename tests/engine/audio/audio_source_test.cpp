/*
 * Plays clips through a headless app at 50 frames a second and checks what the source reports:
 * whether it plays, its position, the voices in use and its effective volume. The fixture joins an
 * AudioSystem to the app and puts one source on a node; a test starts that source and steps the
 * driver to move playback on. Mixer parameters and listener volume are shared by the whole
 * process, so the fixture resets them before and after each test. The last test builds its own app
 * to check timing on the SDL backend.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"

namespace vt {
namespace {

// Makes a mono clip of zeros; at the default rate 0.5 s is 500 samples.
AudioClipPtr Silence(float seconds, int rate = 1000) {
  return std::make_shared<AudioClip>("clip", rate, 1, std::vector<float>(static_cast<size_t>(seconds * rate), 0.f));
}

/// A headless app with the null backend: no sound, but playback keeps real time.
struct AudioFixture : ::testing::Test {
  // Members are built in this order and destroyed in reverse, so the app exists before the driver
  // refers to it and outlives both the driver and the audio system.
  Application app;
  AudioSystem audio;
  HeadlessDriver driver{app, 1.f / 50.f};
  AudioSource* source = nullptr;
  void SetUp() override {
    app.AddSystem(&audio);
    source = Node::Create("speaker")->AddComponent<AudioSource>();
    AudioMixer::Main().ResetParameters();
    AudioListener::SetVolume(1);
  }
  void TearDown() override {
    AudioMixer::Main().ResetParameters();
    AudioListener::SetVolume(1);
  }
  // Steps frame by frame until the source stops. The limit makes a source that never ends fail the
  // caller's frame count instead of hanging the test.
  int FramesWhilePlaying(int max = 1000) {
    int frames = 0;
    while (source->IsPlaying() && frames < max) {
      driver.RunFrames(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(AudioFixture, AClipPlaysForItsLengthScaledByPitch) {
  struct Case {
    float length, pitch;
    int frames;  // at 50 frames per second
  };
  // The count is length / pitch * 50: 0.5 s at pitch 2 lasts 0.25 s, or 12.5 frames, which ends in
  // the 13th.
  for (Case c : {Case{0.5f, 1, 25}, Case{0.5f, 2, 13}, Case{1, 0.5f, 100}}) {
    source->clip = Silence(c.length);
    source->pitch = c.pitch;
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(FramesWhilePlaying(), c.frames, 1) << c.length << " s at pitch " << c.pitch;
    EXPECT_EQ(source->Time(), 0);
  }
}

TEST_F(AudioFixture, LoopingPausingDelayingAndStopping) {
  source->clip = Silence(0.2f);
  source->loop = true;
  source->Play();
  driver.RunFrames(25);  // 0.5 s: two and a half loops
  EXPECT_TRUE(source->IsPlaying());
  // 0.5 s into a 0.2 s loop leaves 0.5 - 2 * 0.2 = 0.1 s.
  EXPECT_NEAR(source->Time(), 0.1f, 1e-3f);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  driver.RunFrames(10);
  EXPECT_NEAR(source->Time(), 0.1f, 1e-3f);
  source->UnPause();
  driver.RunFrames(2);
  // Two frames add 0.04 s to the 0.1 s held at the pause; the ten paused frames add nothing.
  EXPECT_NEAR(source->Time(), 0.14f, 1e-3f);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());

  source->loop = false;
  source->PlayDelayed(0.3f);  // waiting counts as playing, the clip then runs its length
  EXPECT_TRUE(source->IsPlaying());
  // 0.3 s of delay and 0.2 s of clip make 0.5 s, or 25 frames.
  EXPECT_NEAR(FramesWhilePlaying(), 25, 1);
}

TEST_F(AudioFixture, OneShotsSoundOverTheClipAndEndWithTheirOwner) {
  source->PlayOneShot(Silence(0.1f));
  source->PlayOneShot(Silence(0.3f));
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(audio.VoicesInUse(), 2);
  // The source plays until its longest one-shot ends: 0.3 s is 15 frames.
  EXPECT_NEAR(FramesWhilePlaying(), 15, 1);
  EXPECT_EQ(audio.VoicesInUse(), 0);

  source->clip = Silence(5);
  source->Play();
  source->PlayOneShot(Silence(5));
  Destroy(source->GetNode());
  driver.RunFrames(2);
  EXPECT_EQ(audio.VoicesInUse(), 0);  // a destroyed source frees its voices
}

TEST_F(AudioFixture, VolumeMultipliesSourceGroupAndListener) {
  source->clip = Silence(1);
  source->volume = 0.8f;
  source->outputGroup = AudioMixer::Main().FindGroup("Music");
  source->Play();
  EXPECT_NEAR(source->EffectiveVolume(), 0.8f, 1e-6f);
  AudioMixer::Main().SetFloat("MusicVolume", -6.0206f);
  // -6.0206 dB halves the level: 0.8 * 0.5 = 0.4.
  EXPECT_NEAR(source->EffectiveVolume(), 0.4f, 1e-4f);
  AudioMixer::Main().SetFloat("EffectsVolume", -80);  // another group's parameter
  EXPECT_NEAR(source->EffectiveVolume(), 0.4f, 1e-4f);
  AudioListener::SetVolume(0);  // sound off
  EXPECT_EQ(source->EffectiveVolume(), 0);
  EXPECT_TRUE(source->IsPlaying());  // silenced sources still keep time
}

TEST_F(AudioFixture, ADisabledSourceStopsAndCannotStart) {
  source->clip = Silence(1);
  source->Play();
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
}

TEST(SdlMixerBackend, OpensTheDeviceAndKeepsTheSameTime) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless, whoever runs the test
  auto backend = MakeSdlMixerAudioBackend(8);
  if (!backend) GTEST_SKIP() << "no SDL audio device opens here (SDL_AUDIODRIVER=dummy expected)";
  EXPECT_STREQ(backend->Name(), "sdl2_mixer");
  Application app;
  AudioSystem audio(std::move(backend));
  app.AddSystem(&audio);
  HeadlessDriver driver(app, 1.f / 50.f);
  auto* source = Node::Create("speaker")->AddComponent<AudioSource>();
  std::vector<float> tone(4410);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(static_cast<float>(i) * 0.06f) * 0.5f;
  source->clip = std::make_shared<AudioClip>("tone", 44100, 1, tone);
  source->pitch = 1.5f;
  source->Play();
  int frames = 0;
  while (source->IsPlaying() && frames < 100) {
    source->pitch = 1.5f + 0.01f * static_cast<float>(frames);  // pitch may change every frame
    driver.RunFrames(1);
    ++frames;
  }
  // 4410 samples at 44100 last 0.1 s. Each 0.02 s frame uses up a little over 0.03 s of the clip
  // at pitch 1.5 and rising, so it ends in the fourth frame.
  EXPECT_LT(frames, 5);
  EXPECT_EQ(audio.VoicesInUse(), 0);
}

}  // namespace
}  // namespace vt
