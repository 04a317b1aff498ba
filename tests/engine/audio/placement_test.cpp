/*
 * Checks where sounds land between left and right, how they fade with distance, and that voices
 * stop and pause without clicks. The placement tests either record a sound through a whole
 * headless app and compare the energy of the two channels, or call AudioSystem::Place directly.
 * The voice mixer tests need no app: they start voices, pull blocks with Mix and inspect the
 * samples. Successive blocks continue the same playback, so the order of Start, Set, Stop and Mix
 * calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/voice_mixer.h"
#include "engine/core/node.h"

namespace vt {
namespace {

constexpr int kRate = 44100;

// 0.0627 radians a sample at 44100 samples a second is about 440 Hz.
AudioClipPtr Tone(float seconds, float amplitude = 0.5f, const char* name = "tone") {
  std::vector<float> s(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(static_cast<float>(i) * 0.0627f);
  return std::make_shared<AudioClip>(name, kRate, 1, std::move(s));
}

struct Energy {
  double left = 0, right = 0;
  double Total() const { return left + right; }
};

// Sums the squared samples of each channel. Energy grows with the square of the level, so half the
// level gives a quarter of the energy.
Energy EnergyOf(const std::vector<float>& stereo) {
  Energy e;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    e.left += static_cast<double>(stereo[i]) * stereo[i];
    e.right += static_cast<double>(stereo[i + 1]) * stereo[i + 1];
  }
  return e;
}

// What one sound at a place sounds like through the whole chain: source, system, mixer and
// master, recorded as the game would play it with the camera showing (0, 0)–(20, 10).
Energy Heard(Vec3 at, AudioMixer::GroupId group, bool withView = true) {
  // Declared outside the block because the backend writes through a pointer to it; it must outlive
  // the audio system and is read once the app is gone.
  std::vector<float> recorded;
  {
    Application app;
    AudioSystem audio(MakeRecordingAudioBackend({}, 8, kRate, &recorded));
    app.AddSystem(&audio);
    if (withView)
      audio.SetListenerView([](Rect& view) {
        view = {0, 0, 20, 10};
        return true;
      });
    HeadlessDriver driver(app, 1.f / 50.f);
    app.GetWorld().CreateScene("Test");
    Node* node = Node::Create("source");
    node->SetPosition(at);
    auto* s = node->AddComponent<AudioSource>();
    s->clip = Tone(0.5f);
    s->outputGroup = &AudioMixer::Main().Group(group);
    driver.RunFrames(1);  // the listener's view is read once a frame
    s->Play();
    // Shorter than the 0.5 s clip, so the sound does not end within the run and the energies of
    // different calls can be compared.
    driver.RunSeconds(0.4f);
  }
  return EnergyOf(recorded);
}

TEST(Placement, WorldSoundsArePannedAcrossTheScreenAndFadeBeyondIt) {
  AudioMixer::Main().ResetParameters();
  const Energy centre = Heard({10, 5, 0}, AudioMixer::Effects);
  ASSERT_GT(centre.Total(), 0);
  EXPECT_NEAR(centre.left / centre.right, 1.0, 0.01) << "in the middle: both sides alike";

  const Energy leftEdge = Heard({0, 5, 0}, AudioMixer::Effects);
  const Energy rightEdge = Heard({20, 3, 0}, AudioMixer::Engine);
  EXPECT_GT(leftEdge.left, 4 * leftEdge.right) << "at the left edge: the left channel";
  EXPECT_GT(rightEdge.right, 4 * rightEdge.left) << "at the right edge: the right channel";
  EXPECT_NEAR(leftEdge.left, centre.left, centre.left * 0.02) << "on screen: full level on its side";

  // x = 40 lies 20 units past the right edge, where the table below expects half the level; x = 80
  // lies 60 past it, where nothing is left.
  const Energy far = Heard({40, 5, 0}, AudioMixer::Effects);  // 30 units from the middle
  EXPECT_LT(far.Total(), 0.6 * centre.Total()) << "off screen: quieter";
  EXPECT_GT(far.Total(), 0) << "but still heard";
  EXPECT_EQ(Heard({80, 5, 0}, AudioMixer::Effects).Total(), 0) << "far away: silent";

  // Music and menus stay centred wherever their node is; without a view, so does all.
  for (Energy e : {Heard({0, 5, 0}, AudioMixer::Music), Heard({0, 5, 0}, AudioMixer::UI),
                   Heard({0, 5, 0}, AudioMixer::Effects, false)}) {
    EXPECT_NEAR(e.left / e.right, 1.0, 0.01);
    EXPECT_NEAR(e.Total(), centre.Total(), centre.Total() * 0.02);
  }
}

TEST(Placement, PlaceTableAcrossAndBeyondTheView) {
  const Rect view{-10, 0, 20, 10};  // centre (0, 5)
  struct Case {
    Vec2 at;
    float pan, gain;
  };
  // Pan in these rows is 0.8 * offset / half-width, held at 0.8 past the edge: x = 5 gives 0.8 * 5
  // / 10 = 0.4. Gain is 1 inside the view and loses 1/40 for each unit beyond it: x = 30 is 20
  // out, giving 0.5, and y = 25 is 15 out, giving 0.625. From 40 units out it is 0.
  const Case cases[] = {
      {{0, 5}, 0, 1},      {{-10, 5}, -0.8f, 1}, {{5, 9}, 0.4f, 1},  {{10, 0}, 0.8f, 1},
      {{30, 5}, 0.8f, 0.5f}, {{0, 25}, 0, 0.625f},   {{-70, 5}, -0.8f, 0}, {{10, -40}, 0.8f, 0},
  };
  for (const auto& c : cases) {
    const auto p = AudioSystem::Place(c.at, view);
    EXPECT_NEAR(p.pan, c.pan, 1e-5f) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(p.gain, c.gain, 1e-5f) << c.at.x << "," << c.at.y;
  }
}

TEST(VoiceMixer, AStoppedLoopFadesOutInsteadOfClicking) {
  VoiceMixer mixer(4, kRate);
  mixer.Start(0, Tone(1, 0.8f), 0, {}, true);
  std::vector<float> out(2 * 2048);
  mixer.Mix(out.data(), 2048);
  mixer.Stop(0);  // mid-wave
  std::vector<float> after(2 * 2048);
  mixer.Mix(after.data(), 2048);
  const size_t fade = static_cast<size_t>(VoiceMixer::kStopFade * kRate);
  float largestStep = 0, rest = 0;
  // Starts from the last left sample before the stop, so a jump between the two blocks is measured
  // too.
  float prev = out[out.size() - 2];
  for (size_t i = 0; i < 2048; ++i) {
    largestStep = std::max(largestStep, std::fabs(after[i * 2] - prev));
    prev = after[i * 2];
    // The 100 extra frames leave room for the master's look-ahead, which holds back the end of the
    // fade.
    if (i > fade + 100) rest = std::max(rest, std::fabs(after[i * 2]));
  }
  // The tone itself moves by at most 0.8 * 0.0627 = 0.05 between samples, so 0.06 leaves little
  // room for a jump.
  EXPECT_LT(largestStep, 0.06f) << "no step beyond the tone's own";
  EXPECT_EQ(rest, 0.f) << "and then silence";
}

TEST(VoiceMixer, PausingGlidesToSilenceAndResumesWhereItWas) {
  VoiceMixer mixer(2, kRate);
  mixer.Start(0, Tone(1, 0.8f), 0, {}, true);
  std::vector<float> a(2 * 1024), b(2 * 1024), c(2 * 1024);
  mixer.Mix(a.data(), 1024);
  mixer.Set(0, {}, true);
  mixer.Mix(b.data(), 1024);
  // The glide to silence falls in b, so c holds what a paused voice gives once that is over.
  mixer.Mix(c.data(), 1024);
  float step = 0, prev = a[a.size() - 2];
  for (size_t i = 0; i < 1024; ++i) {
    step = std::max(step, std::fabs(b[i * 2] - prev));
    prev = b[i * 2];
  }
  EXPECT_LT(step, 0.06f) << "no cut";
  // (past the master's look-ahead, which still holds the end of the glide)
  EXPECT_EQ(EnergyOf(std::vector<float>(c.begin() + 2 * 100, c.end())).Total(), 0) << "silent while paused";
  mixer.Set(0, {}, false);
  mixer.Mix(c.data(), 1024);
  EXPECT_GT(EnergyOf(c).Total(), 0);
}

TEST(VoiceMixer, AClipStillRenderingSkipsAOneShotAndStartsALoopWhenReady) {
  VoiceMixer mixer(4, kRate);
  auto shot = AudioClip::Pending("shot", kRate, 1, 4410);
  auto loop = AudioClip::Pending("loop", kRate, 1, 4410);
  mixer.Start(0, shot, 0, {}, false);
  mixer.Start(1, loop, 0, {}, true);
  std::vector<float> out(2 * 1024);
  // This block decides the outcome: the one-shot comes due with no samples and is dropped, while
  // the loop waits for its own.
  mixer.Mix(out.data(), 1024);
  EXPECT_EQ(EnergyOf(out).Total(), 0) << "nothing to hear yet";
  std::vector<float> ones(4410, 0.25f);
  shot->Fill(ones);
  loop->Fill(ones);
  mixer.Mix(out.data(), 1024);
  // Only the loop sounds, from its start (the master's look-ahead delays it a little).
  const Energy e = EnergyOf(out);
  // The look-ahead takes 66 of the 1024 frames, and one more is left as margin: 957 frames at 0.25
  // squared give about 59.8. The one-shot sounding as well would double the level and give four
  // times that.
  const size_t late = 1024 - static_cast<size_t>(0.0015f * kRate) - 1;
  EXPECT_NEAR(e.left, late * 0.25 * 0.25, late * 0.25 * 0.25 * 0.05);
}

TEST(VoiceMixer, SixExplosionsAtOnceDoNotClipTheMaster) {
  VoiceMixer mixer(8, kRate);
  // Six equal tones in phase would add up to 6 * 0.85 = 5.1 at full level, far over the ceiling.
  // Each lasts 13230 frames, so all sound through the whole 8192-frame block.
  for (int k = 0; k < 6; ++k) mixer.Start(k, Tone(0.3f, 0.85f), 0, {1, k % 2 ? 0.3f : -0.3f, 1}, false);
  std::vector<float> out(2 * 8192);
  mixer.Mix(out.data(), 8192);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(peak, VoiceMixer::kCeiling);
  EXPECT_GT(peak, 0.8f);
}

}  // namespace
}  // namespace vt
