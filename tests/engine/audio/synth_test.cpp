#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace vt {
namespace {

std::filesystem::path ListenFolder() {
  const char* build = std::getenv("VT_BUILD_DIR");
  auto dir = std::filesystem::path(build ? build : std::filesystem::temp_directory_path().string()) / "audio";
  std::filesystem::create_directories(dir);
  return dir;
}

// Mean absolute step between neighbouring samples: high for bright sounds, low for dull ones.
float Brightness(const AudioClip& c) {
  const auto& s = c.Samples();
  double sum = 0;
  for (size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
  return static_cast<float>(sum / static_cast<double>(s.size()));
}

int ZeroCrossings(const AudioClip& c, size_t from, size_t to) {
  const auto& s = c.Samples();
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

AudioClipPtr RenderOne(const std::string& json) {
  SoundRecord r;
  std::string why;
  EXPECT_TRUE(Synth::ParseSound(json, r, &why)) << why;
  return Synth::Render(r);
}

TEST(Synth, EveryKindOfRecordRendersAudibleSoundOfTheExpectedLength) {
  struct Case {
    const char* name;
    const char* json;
    float seconds;
  };
  const Case cases[] = {
      {"sine", R"({"name":"sine","layers":[{"wave":"sine","frequency":440,"envelope":{"hold":0.3,"release":0.2}}]})", 0.5f},
      {"square", R"({"name":"square","duration":0.25,"layers":[{"wave":"square","frequency":220,"duty":0.25}]})", 0.25f},
      {"saw", R"({"name":"saw","sampleRate":22050,"layers":[{"wave":"saw","frequency":110,"envelope":{"attack":0.01,"decay":0.1,"sustain":0.4,"hold":0.2,"release":0.1}}]})", 0.3f},
      {"triangle", R"({"name":"triangle","layers":[{"wave":"triangle","frequency":660,"vibratoRate":6,"vibratoDepth":0.5,"envelope":{"hold":0.4,"release":0}}]})", 0.4f},
      {"noise", R"({"name":"noise","layers":[{"wave":"noise","lowPass":2000,"highPass":200,"envelope":{"hold":0.1,"release":0.3}}]})", 0.4f},
      {"explosion", R"({"name":"explosion","distortion":0.4,"lowPass":6000,"layers":[
          {"wave":"noise","gain":1,"lowPass":3000,"lowPassEnd":200,"envelope":{"attack":0.002,"hold":0.1,"release":0.8}},
          {"wave":"sine","frequency":120,"frequencyEnd":30,"gain":0.8,"start":0.02,"distortion":0.3,"envelope":{"hold":0.2,"release":0.5}}]})", 0.9f},
  };
  for (const auto& c : cases) {
    AudioClipPtr clip = RenderOne(c.json);
    ASSERT_TRUE(clip) << c.name;
    EXPECT_EQ(clip->Name(), c.name);
    EXPECT_EQ(clip->Channels(), 1);
    // A one-shot rings on a little past its layers, unless its duration is given.
    const float tail = std::string_view(c.json).find("duration") == std::string_view::npos ? Synth::kTail : 0.f;
    EXPECT_EQ(clip->Frames(),
              static_cast<size_t>(std::ceil((c.seconds + tail) * static_cast<float>(clip->SampleRate()))))
        << c.name;
    EXPECT_GT(clip->Rms(), 0.05f) << c.name << " is silent";
    EXPECT_NEAR(clip->Peak(), 0.9f, 1e-4f) << c.name;  // peak-normalised to the default volume
    EXPECT_TRUE(WriteWav(*clip, ListenFolder() / (std::string(c.name) + ".wav")));
  }
}

TEST(Synth, FiltersSweepsAndSeedsDoWhatTheRecordSays) {
  auto plain = RenderOne(R"({"name":"n","seed":3,"layers":[{"wave":"noise","envelope":{"hold":0.5,"release":0}}]})");
  auto dull = RenderOne(R"({"name":"n","seed":3,"layers":[{"wave":"noise","lowPass":300,"envelope":{"hold":0.5,"release":0}}]})");
  EXPECT_LT(Brightness(*dull), Brightness(*plain) * 0.3f);
  // Same record, same samples: sounds repeat from run to run.
  auto again = RenderOne(R"({"name":"n","seed":3,"layers":[{"wave":"noise","envelope":{"hold":0.5,"release":0}}]})");
  EXPECT_EQ(plain->Samples(), again->Samples());

  auto sweep = RenderOne(R"({"name":"s","layers":[{"wave":"sine","frequency":1760,"frequencyEnd":110,"envelope":{"attack":0,"decay":0,"sustain":1,"hold":1,"release":0}}]})");
  size_t q = sweep->Frames() / 4;
  EXPECT_GT(ZeroCrossings(*sweep, 0, q), 3 * ZeroCrossings(*sweep, 3 * q, 4 * q));
}

TEST(Synth, ALoopMeetsItsStartWhereItWraps) {
  // Detuned waves and noise whose periods do not divide the length: cut plainly, the end
  // lands anywhere in a cycle.
  const std::string body = R"("duration":0.37,"lowPass":3000,"layers":[
      {"wave":"saw","frequency":97.3,"gain":0.6,"envelope":{"attack":0,"decay":0,"sustain":1,"hold":0.37}},
      {"wave":"square","frequency":41.1,"gain":0.5,"envelope":{"attack":0,"decay":0,"sustain":1,"hold":0.37}},
      {"wave":"noise","gain":0.3,"lowPass":800,"envelope":{"attack":0,"decay":0,"sustain":1,"hold":0.37}},
      {"wave":"noise","gain":0.4,"highPass":3000,"envelope":{"attack":0,"decay":0,"sustain":1,"hold":0.37}}]})";
  auto cut = RenderOne(R"({"name":"cut",)" + body);
  auto loop = RenderOne(R"({"name":"loop","loop":true,)" + body);
  ASSERT_EQ(loop->Frames(), static_cast<size_t>(std::ceil(0.37f * 44100))) << "a loop is exactly its duration";
  const auto& s = loop->Samples();
  const size_t n = s.size();
  // Across the wrap the loop barely moves.
  EXPECT_LT(std::fabs(s.front() - s.back()), 0.02f);
  // Played as a one-shot it is faded at both ends; inside the fades, its end and start
  // lie far apart, which would click if it were looped as it is.
  const auto& c = cut->Samples();
  const size_t in = static_cast<size_t>(Synth::kFadeIn * 44100), out = static_cast<size_t>(Synth::kFadeOut * 44100);
  EXPECT_GT(std::fabs(c[in] - c[c.size() - 1 - out]), 0.05f) << "the fixture must click uncut";
  // And its level does not dip or swell at the seam.
  auto rms = [&](size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
  };
  EXPECT_NEAR(rms(0, n / 8) / rms(n / 2, n / 2 + n / 8), 1.0, 0.25);
}

TEST(Synth, OneShotsStartAndEndAtSilenceAndLevelToTheirLoudness) {
  // Full level from the first sample, and cut mid-wave by its duration.
  auto abrupt = RenderOne(R"({"name":"a","duration":0.2,"layers":[
      {"wave":"square","frequency":233,"envelope":{"attack":0,"decay":0,"sustain":1,"hold":1}}]})");
  const auto& s = abrupt->Samples();
  EXPECT_EQ(s.front(), 0.f);
  EXPECT_LT(std::fabs(s.back()), 1e-3f);
  // Half a millisecond in from either end it is still nearly silent: it rises and falls
  // over milliseconds, not at once.
  const size_t half = 22;
  float first = 0, last = 0;
  for (size_t i = 0; i < half; ++i) {
    first = std::max(first, std::fabs(s[i]));
    last = std::max(last, std::fabs(s[s.size() - 1 - i]));
  }
  EXPECT_LT(first, 0.2f);
  EXPECT_LT(last, 0.2f);
  EXPECT_GT(abrupt->Peak(), 0.8f);

  // A loudness instead of a peak: a quiet tone and a spiky hit land at the same level, the
  // hit's peaks limited under the ceiling.
  struct Case {
    const char* name;
    const char* layers;
  };
  const Case cases[] = {
      {"hum", R"([{"wave":"sine","frequency":180,"envelope":{"attack":0.01,"hold":0.5,"release":0.1}}])"},
      {"hit", R"([{"wave":"noise","envelope":{"attack":0.001,"decay":0.3,"sustain":0,"curve":6}},
                  {"wave":"sine","frequency":60,"gain":0.4,"envelope":{"decay":0.4,"sustain":0}}])"},
  };
  for (const auto& c : cases)
    for (float loudness : {-24.f, -12.f}) {
      auto clip = RenderOne(std::string(R"({"name":")") + c.name + R"(","loudness":)" + std::to_string(loudness) +
                            R"(,"ceiling":0.8,"layers":)" + c.layers + "}");
      EXPECT_NEAR(20 * std::log10(clip->ActiveRms()), loudness, 0.5f) << c.name << " at " << loudness;
      EXPECT_LE(clip->Peak(), 0.8f + 1e-6f) << c.name << " at " << loudness;
    }
}

TEST(Synth, AnExponentialFallDropsEarlyAndStillEndsAtZero) {
  SynthEnvelope straight{0, 1, 0, 0}, curved{0, 1, 0, 0};
  curved.curve = 4;
  EXPECT_NEAR(straight.Level(0.25f, 1), 0.75f, 1e-5f);
  EXPECT_LT(curved.Level(0.25f, 1), 0.4f);
  EXPECT_GT(curved.Level(0.25f, 1), 0.3f);
  EXPECT_NEAR(curved.Level(0.f, 1), 1.f, 1e-5f);
  EXPECT_NEAR(curved.Level(0.999f, 1), 0.f, 1e-3f);
  SynthEnvelope released{0, 0, 1, 0.5f};
  released.curve = 4;
  EXPECT_NEAR(released.Level(0.1f, 0.1f), 1.f, 1e-5f);
  EXPECT_LT(released.Level(0.225f, 0.1f), 0.4f);
  EXPECT_EQ(released.Level(0.61f, 0.1f), 0.f);
}

TEST(Synth, MalformedRecordsAreRefusedWithAReason) {
  const char* bad[] = {
      "not json",
      R"({"name":"x"})",
      R"({"name":"x","layers":[]})",
      R"({"name":"x","layers":[{"wave":"organ"}]})",
      R"({"name":"x","duration":600,"layers":[{}]})",
  };
  for (const char* json : bad) {
    SoundRecord r;
    std::string why;
    EXPECT_FALSE(Synth::ParseSound(json, r, &why)) << json;
    EXPECT_FALSE(why.empty()) << json;
  }
  LogCapture log;
  auto clips = Synth::RenderJson(R"([{"name":"good","layers":[{}]}, {"name":"broken","layers":[{"wave":"organ"}]}])");
  EXPECT_EQ(clips.size(), 1u);
  EXPECT_TRUE(clips.count("good"));
  EXPECT_TRUE(log.Contains("broken"));
}

TEST(Synth, NoteNamesMapToEqualTemperament) {
  struct Case {
    const char* note;
    float hz;
  };
  for (auto c : {Case{"A4", 440}, Case{"A3", 220}, Case{"C4", 261.6256f}, Case{"C#4", 277.1826f},
                 Case{"Db4", 277.1826f}, Case{"Bb2", 116.5409f}, Case{"E1", 41.20344f}})
    EXPECT_NEAR(Synth::NoteFrequency(c.note), c.hz, 0.01f) << c.note;
  for (const char* bad : {"H2", "C", "x", "-", "A#", "Cq"}) EXPECT_LT(Synth::NoteFrequency(bad), 0) << bad;
}

TEST(Synth, AMusicLoopIsExactlyItsStepsLongAndWrapsItsTails) {
  const char* json = R"({
    "name": "march", "tempo": 120, "stepsPerBeat": 4, "steps": 16,
    "instruments": {
      "bass": {"layers": [{"wave": "square", "frequency": 440, "duty": 0.3, "lowPass": 1200,
                           "envelope": {"attack": 0.005, "decay": 0.05, "sustain": 0.6, "release": 0.3}}]},
      "kick": {"layers": [{"wave": "sine", "frequency": 150, "frequencyEnd": 40,
                           "envelope": {"hold": 0.05, "release": 0.2}}]}
    },
    "tracks": [
      {"instrument": "bass", "gain": 0.7, "pattern": "C2 - - . G1 - . . A#1 - . . F2 . . E2"},
      {"instrument": "kick", "pattern": "x . . . x . . . x . . . x . . ."}
    ]})";
  MusicLoopRecord loop;
  std::string why;
  ASSERT_TRUE(Synth::ParseLoop(json, loop, &why)) << why;
  AudioClipPtr clip = Synth::RenderLoop(loop);
  // 16 sixteenth notes at 120 beats per minute: two seconds.
  EXPECT_EQ(clip->Frames(), static_cast<size_t>(2 * loop.sampleRate));
  EXPECT_GT(clip->Rms(), 0.05f);
  EXPECT_NEAR(clip->Peak(), 0.8f, 1e-4f);
  // The last note's release spills over the end into the loop's first samples, which
  // otherwise begin with the kick's attack from silence.
  EXPECT_GT(std::fabs(clip->Samples()[0]), 1e-4f);
  EXPECT_TRUE(WriteWav(*clip, ListenFolder() / "march.wav"));

  // Played once instead (a sting): the last note rings on past the end and fades out there,
  // and nothing wraps into its start.
  MusicLoopRecord once = loop;
  once.wrap = false;
  AudioClipPtr sting = Synth::RenderLoop(once);
  EXPECT_GT(sting->Frames(), clip->Frames());
  EXPECT_EQ(sting->Samples().front(), 0.f);
  EXPECT_EQ(sting->Samples().back(), 0.f);

  auto all = Synth::RenderJson(json);
  ASSERT_TRUE(all.count("march"));
  EXPECT_EQ(all["march"]->Frames(), clip->Frames());
  MusicLoopRecord unknown;
  EXPECT_FALSE(Synth::ParseLoop(R"({"name":"m","tempo":100,"tracks":[{"instrument":"ghost","pattern":"x"}]})",
                                unknown, &why));
}

TEST(Synth, WavFilesCarryTheClipsSamples) {
  auto clip = AudioClip::FromInt16("pcm", 8000, 2, {0, 16384, -16384, 32767});
  EXPECT_EQ(clip->Frames(), 2u);
  EXPECT_FLOAT_EQ(clip->Length(), 2.f / 8000.f);
  auto path = ListenFolder() / "pcm.wav";
  ASSERT_TRUE(WriteWav(*clip, path));
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(bytes.size(), 44u + 8u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(static_cast<uint8_t>(bytes[22]), 2);  // channels
  int16_t second;
  std::memcpy(&second, bytes.data() + 46, 2);
  EXPECT_EQ(second, 16384);
}

// Whatever the sound designer has put in assets/audio/clips renders to audible clips.
TEST(Synth, EveryAuthoredSoundRenders) {
  auto dir = std::filesystem::path(VT_SOURCE_DIR) / "assets" / "audio" / "clips";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no authored sounds yet";
  LogCapture log;
  auto clips = Synth::RenderFolder(dir);
  EXPECT_EQ(log.Count("skipped"), 0);
  EXPECT_FALSE(clips.empty());
  for (auto& [name, clip] : clips) {
    EXPECT_GT(clip->Frames(), 0u) << name;
    EXPECT_GT(clip->Peak(), 0.f) << name << " is silent";
  }
}

}  // namespace
}  // namespace vt
