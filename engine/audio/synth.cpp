/*
 * Turns JSON sound and music records into mono clips. Parsing checks a record first; rendering
 * then sums its layers, each an oscillator run through filters, distortion and an envelope, and
 * applies the record's own effects to the sum. Offset removal, end fades and levelling follow in
 * that order. A music loop renders each distinct note as a short sound and mixes it in at its
 * step. Noise is seeded from the record, so the same record gives the same samples, which lets
 * RenderJson keep results by text.
 */
#include "engine/audio/synth.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <tuple>

#include "engine/audio/limiter.h"
#include "engine/core/log.h"

namespace vt {
namespace {

using json = nlohmann::json;
constexpr float kTwoPi = 6.28318530717958f;

// Gives a record without a seed a fixed one taken from its name. Zero is replaced by 1, because
// the noise generator cannot leave zero.
uint32_t HashName(std::string_view s) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : s) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h ? h : 1;
}

// Xorshift generator with output from -1 to 1: a state of 1073741824 gives 0.5 - 1 = -0.5. The
// state must not be 0, since shifts and xors keep it there and the output would be a constant -1.
struct Noise {
  uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.f - 1.f;
  }
};

/// Two one-pole low-passes in a row: 12 dB per octave, cheap and stable at any cutoff.
struct LowPass {
  float a = 1, y1 = 0, y2 = 0;
  // `a` is the share of the distance to the input covered per sample: 1000 Hz at 44100 Hz gives
  // about 0.133. The filter's memory is left alone, so the cutoff can move during a sound without
  // a jump.
  void SetCutoff(float hz, float sampleRate) { a = 1.f - std::exp(-kTwoPi * hz / sampleRate); }
  float Process(float x) {
    y1 += a * (x - y1);
    y2 += a * (y1 - y2);
    return y2;
  }
};

// Soft clipping. Dividing by tanh(drive) keeps an input of 1 at 1 while quieter parts rise: amount
// 0.5 gives drive 11, which lifts 0.1 to about 0.8.
float Distort(float x, float amount) {
  if (amount <= 0) return x;
  float drive = 1.f + 20.f * amount;
  return std::tanh(x * drive) / std::tanh(drive);
}

// Expects phase in 0 to 1. The duty is the share of a square's cycle spent at +1, and noise
// ignores the phase.
float Oscillator(SynthWave wave, float phase, float duty, Noise& noise) {
  switch (wave) {
    case SynthWave::Sine: return std::sin(kTwoPi * phase);
    case SynthWave::Square: return phase < duty ? 1.f : -1.f;
    case SynthWave::Saw: return 2.f * phase - 1.f;
    case SynthWave::Triangle: return 1.f - 4.f * std::fabs(phase - 0.5f);
    case SynthWave::Noise: return noise.Next();
  }
  return 0;
}

// Counted from the layer's own start; callers add l.start.
float LayerLength(const SynthLayer& l) { return l.envelope.Gate() + l.envelope.release; }

// Adds one layer into `out` starting at sample `offset` (wrapping when `wrap`).
void RenderLayer(const SynthLayer& l, int sampleRate, uint32_t seed, float pitchRatio, float gate,
                 std::vector<float>& out, size_t offset, bool wrap) {
  const float sr = static_cast<float>(sampleRate);
  const float length = gate + l.envelope.release;
  size_t count = static_cast<size_t>(std::ceil(length * sr));
  size_t start = offset + static_cast<size_t>(std::lround(l.start * sr));
  if (out.empty()) return;
  // RenderRaw adds a per-layer step to the seed, and that sum can wrap to 0, which the generator
  // must not get.
  Noise noise{seed ? seed : 1};
  LowPass lp, hpLow;
  bool useLp = l.lowPass > 0, useHp = l.highPass > 0;
  bool sweepLp = useLp && l.lowPassEnd > 0;
  if (useLp) lp.SetCutoff(l.lowPass, sr);
  if (useHp) hpLow.SetCutoff(l.highPass, sr);
  const float f0 = l.frequency * pitchRatio;
  // An end frequency of 0 or less means no sweep. Both ends take the pitch ratio, so a transposed
  // note sweeps over the same interval.
  const float f1 = l.frequencyEnd > 0 ? l.frequencyEnd * pitchRatio : f0;
  // Without its own time the sweep spans the whole layer, release included.
  const float sweepTime = l.sweepTime > 0 ? l.sweepTime : length;
  const float invSr = 1.f / sr;
  // The sweep advances by a constant step (linear) or ratio (exponential) per sample.
  const size_t sweepSamples = static_cast<size_t>(std::max(1.f, sweepTime * sr));
  // A constant ratio needs both ends above 0; otherwise the sweep is linear.
  const bool expSweep = l.exponentialSweep && f0 > 0 && f1 > 0;
  // From 880 to 440 Hz over 22050 samples, each sample multiplies by 0.5^(1/22050); the linear
  // form subtracts about 0.02 Hz instead.
  const float sweepStep = expSweep ? std::pow(f1 / f0, 1.f / static_cast<float>(sweepSamples))
                                   : (f1 - f0) / static_cast<float>(sweepSamples);
  float sweepF = f0;
  float phase = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t at = start + i;
    if (at >= out.size()) {
      // Past the end a layer is either cut or carried to the front: in a buffer of 100, position
      // 103 becomes 3.
      if (!wrap) break;
      at %= out.size();
    }
    float t = static_cast<float>(i) * invSr;
    float f = sweepF;
    // Once the sweep is over the frequency is set to f1 itself, dropping the rounding error of the
    // repeated steps.
    if (i < sweepSamples) sweepF = expSweep ? sweepF * sweepStep : sweepF + sweepStep;
    else sweepF = f1;
    // Depth is in semitones: a depth of 1 swings the frequency by a factor of up to 2^(1/12),
    // about 1.059, either way.
    if (l.vibratoDepth != 0 && l.vibratoRate > 0)
      f *= std::exp2(l.vibratoDepth / 12.f * std::sin(kTwoPi * l.vibratoRate * t));
    // The phase is accumulated instead of computed from t, so a changing frequency bends the wave
    // without a jump.
    phase += f * invSr;
    if (phase >= 1.f) phase -= std::floor(phase);
    float x = Oscillator(l.wave, phase, l.duty, noise);
    // The cutoff moves once per 32 samples, which saves an exponential on the others.
    if (sweepLp && (i & 31) == 0) lp.SetCutoff(l.lowPass + (l.lowPassEnd - l.lowPass) * (t / length), sr);
    if (useLp) x = lp.Process(x);
    // What the low-pass lets through is taken away, which leaves the highs.
    if (useHp) x -= hpLow.Process(x);
    x = Distort(x, l.distortion);
    // The envelope comes after the distortion, so a fading sound gets quieter without losing its
    // driven tone.
    out[at] += x * l.envelope.Level(t, gate) * l.gain;
  }
}

// Adds into `out` without clearing it. A negative gateOverride lets each layer keep its own gate;
// otherwise all of them are held for that many seconds.
void RenderRaw(const SoundRecord& r, float pitchRatio, float gateOverride, std::vector<float>& out, size_t offset,
               bool wrap) {
  uint32_t seed = r.hasSeed ? r.seed : HashName(r.name);
  for (size_t i = 0; i < r.layers.size(); ++i) {
    const SynthLayer& l = r.layers[i];
    float gate = gateOverride >= 0 ? gateOverride : l.envelope.Gate();
    // Each layer gets its own seed, so two noise layers do not play the same noise on top of each
    // other.
    RenderLayer(l, r.sampleRate, seed + static_cast<uint32_t>(i) * 7919u, pitchRatio, gate, out, offset, wrap);
  }
}

// Works on the summed layers, in the same order as within a layer: low-pass, high-pass,
// distortion. A setting of 0 or less skips its stage.
void MixEffects(std::vector<float>& buf, int sampleRate, float lowPass, float highPass, float distortion) {
  const float sr = static_cast<float>(sampleRate);
  if (lowPass > 0) {
    LowPass lp;
    lp.SetCutoff(lowPass, sr);
    for (float& s : buf) s = lp.Process(s);
  }
  if (highPass > 0) {
    LowPass lp;
    lp.SetCutoff(highPass, sr);
    for (float& s : buf) s -= lp.Process(s);
  }
  if (distortion > 0)
    for (float& s : buf) s = Distort(s, distortion);
}

// Scales so that the highest peak lands on the target: a peak of 0.5 and a target of 0.9 multiply
// by 1.8. A silent buffer is left as it is, which avoids dividing by zero.
void Normalise(std::vector<float>& buf, float peakTarget) {
  float peak = 0;
  for (float s : buf) peak = std::max(peak, std::fabs(s));
  if (peak <= 1e-9f) return;
  float k = peakTarget / peak;
  for (float& s : buf) s *= k;
}

// Scales to a loudness (active RMS in dBFS) with peaks held under the ceiling: a one-shot's
// peaks are limited (and the level made up again, a few rounds), a loop is only turned down
// (a limiter's changing gain would differ across the seam).
void Level(std::vector<float>& buf, int sampleRate, float loudness, float ceiling, bool loop) {
  // Decibels to amplitude: -20 dBFS is 0.1.
  const float target = std::pow(10.f, loudness / 20.f);
  // Limiting the peaks also lowers the RMS, so each further round measures again and makes up the
  // loss.
  for (int round = 0; round < 4; ++round) {
    float rms = AudioClip::ActiveRms(buf, sampleRate, 1);
    if (rms <= 1e-9f) return;
    float gain = target / rms;
    float peak = 0;
    for (float s : buf) peak = std::max(peak, std::fabs(s));
    // With RMS 0.05 and target 0.1 the gain would be 2, but a peak of 0.6 under a ceiling of 0.9
    // allows only 1.5. The peak cannot be 0 here, since the RMS is above zero.
    if (loop) gain = std::min(gain, ceiling / peak);
    // Within one percent of the target and under the ceiling is close enough to stop.
    if (std::fabs(gain - 1.f) < 0.01f && peak <= ceiling) return;
    for (float& s : buf) s *= gain;
    if (loop) return;
    if (peak * gain > ceiling) Limiter::ApplyTo(buf, sampleRate, 1, ceiling);
  }
}

// Offset-free: a lopsided pulse wave or a distorted saw leaves the clip off centre, which
// wastes headroom and thumps as the sound starts and stops. A loop loses its mean (exactly,
// so the seam stays), a one-shot goes through a 20 Hz high-pass.
void RemoveOffset(std::vector<float>& buf, int sampleRate, bool loop) {
  if (buf.empty()) return;
  if (loop) {
    // Summed in double, so a long clip does not lose its small samples to rounding.
    double mean = 0;
    for (float s : buf) mean += s;
    mean /= static_cast<double>(buf.size());
    for (float& s : buf) s -= static_cast<float>(mean);
    return;
  }
  // At 44100 Hz this is about 0.997: a constant input dies away, while audible changes pass nearly
  // whole.
  const float a = std::exp(-kTwoPi * 20.f / static_cast<float>(sampleRate));
  float x1 = 0, y1 = 0;
  for (float& s : buf) {
    const float y = a * (y1 + s - x1);
    // The input has to be saved before the output overwrites it in place.
    x1 = s;
    s = y1 = y;
  }
}

// A raised-cosine fade over the first and last samples, so a one-shot starts and ends at
// silence whatever its layers do.
void FadeEnds(std::vector<float>& buf, int sampleRate) {
  const size_t n = buf.size();
  auto fade = [&](float seconds, bool in) {
    // Each fade covers at most a quarter of the clip, so the two cannot overlap: 40 samples allow
    // 10 at either end.
    size_t len = std::min(n / 4, static_cast<size_t>(seconds * static_cast<float>(sampleRate)));
    for (size_t i = 0; i < len; ++i) {
      // The weight is 0 at i = 0, so the outermost sample becomes silent.
      float w = 0.5f - 0.5f * std::cos(3.14159265f * static_cast<float>(i) / static_cast<float>(len));
      buf[in ? i : n - 1 - i] *= w;
    }
  };
  fade(Synth::kFadeIn, true);
  fade(Synth::kFadeOut, false);
}

// ---- JSON ----

float Num(const json& j, const char* key, float def) {
  // A key that is missing or not a number gives the default without an error.
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : def;
}

// Names are matched exactly, in lower case; on an unknown one `w` keeps its value.
bool ParseWave(const std::string& s, SynthWave& w) {
  if (s == "sine") w = SynthWave::Sine;
  else if (s == "square") w = SynthWave::Square;
  else if (s == "saw") w = SynthWave::Saw;
  else if (s == "triangle") w = SynthWave::Triangle;
  else if (s == "noise") w = SynthWave::Noise;
  else return false;
  return true;
}

// Without a loudness key the value already in the record is still range-checked, so the record's
// default must lie within the limits.
bool ReadLevel(const json& j, bool& hasLoudness, float& loudness, float& ceiling) {
  auto it = j.find("loudness");
  hasLoudness = it != j.end() && it->is_number();
  if (hasLoudness) loudness = it->get<float>();
  ceiling = Num(j, "ceiling", 0.9f);
  return loudness > -80 && loudness < 0 && ceiling > 0 && ceiling <= 1;
}

// Resets `r` and fills it as it goes, so after a failure it holds a partial record that must not
// be rendered.
bool ReadSound(const json& j, SoundRecord& r, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!j.is_object()) return fail("a sound record is a JSON object");
  r = SoundRecord{};
  if (auto it = j.find("name"); it != j.end() && it->is_string()) r.name = it->get<std::string>();
  r.sampleRate = static_cast<int>(Num(j, "sampleRate", 44100));
  if (r.sampleRate < 8000 || r.sampleRate > 192000) return fail("sampleRate out of range");
  // A negative duration means the natural length of the layers; see FrameCount.
  r.duration = Num(j, "duration", -1);
  if (r.duration > 60) return fail("duration above 60 s");
  r.volume = Num(j, "volume", 0.9f);
  if (auto it = j.find("loop"); it != j.end() && it->is_boolean()) r.loop = it->get<bool>();
  if (!ReadLevel(j, r.hasLoudness, r.loudness, r.ceiling)) return fail("loudness or ceiling out of range");
  r.lowPass = Num(j, "lowPass", 0);
  r.highPass = Num(j, "highPass", 0);
  r.distortion = Num(j, "distortion", 0);
  r.baseFrequency = Num(j, "baseFrequency", 440);
  if (auto it = j.find("seed"); it != j.end() && it->is_number_integer()) {
    r.seed = it->get<uint32_t>();
    // Kept apart from the value, so a written seed of 0 still counts as one.
    r.hasSeed = true;
  }
  auto layers = j.find("layers");
  if (layers == j.end() || !layers->is_array() || layers->empty()) return fail("\"layers\" must be a non-empty array");
  for (auto& lj : *layers) {
    if (!lj.is_object()) return fail("a layer is a JSON object");
    SynthLayer l;
    if (auto w = lj.find("wave"); w != lj.end()) {
      if (!w->is_string() || !ParseWave(w->get<std::string>(), l.wave)) return fail("unknown wave");
    }
    l.frequency = Num(lj, "frequency", 440);
    l.frequencyEnd = Num(lj, "frequencyEnd", -1);
    l.sweepTime = Num(lj, "sweepTime", -1);
    // Every string but "linear" selects the exponential sweep.
    if (auto s = lj.find("sweep"); s != lj.end() && s->is_string()) l.exponentialSweep = s->get<std::string>() != "linear";
    l.duty = Num(lj, "duty", 0.5f);
    l.vibratoRate = Num(lj, "vibratoRate", 0);
    l.vibratoDepth = Num(lj, "vibratoDepth", 0);
    l.gain = Num(lj, "gain", 1);
    l.start = Num(lj, "start", 0);
    l.lowPass = Num(lj, "lowPass", 0);
    l.lowPassEnd = Num(lj, "lowPassEnd", 0);
    l.highPass = Num(lj, "highPass", 0);
    l.distortion = Num(lj, "distortion", 0);
    if (auto e = lj.find("envelope"); e != lj.end() && e->is_object()) {
      // Times and curve are raised to at least 0, while sustain is taken as written.
      l.envelope.attack = std::max(0.f, Num(*e, "attack", l.envelope.attack));
      l.envelope.decay = std::max(0.f, Num(*e, "decay", l.envelope.decay));
      l.envelope.sustain = Num(*e, "sustain", l.envelope.sustain);
      l.envelope.release = std::max(0.f, Num(*e, "release", l.envelope.release));
      l.envelope.hold = Num(*e, "hold", -1);
      l.envelope.curve = std::max(0.f, Num(*e, "curve", 0));
    }
    // Bounds the buffer: a layer has to end within 60 s of the sound's start.
    if (l.frequency < 0 || l.start < 0 || l.start + LayerLength(l) > 60) return fail("layer timing out of range");
    r.layers.push_back(l);
  }
  return true;
}

// Instruments are read before tracks, because each track is checked against them and RenderSamples
// looks them up without a check of its own. As in ReadSound, a failure leaves `r` partly filled.
bool ReadLoop(const json& j, MusicLoopRecord& r, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!j.is_object()) return fail("a loop record is a JSON object");
  r = MusicLoopRecord{};
  if (auto it = j.find("name"); it != j.end() && it->is_string()) r.name = it->get<std::string>();
  r.sampleRate = static_cast<int>(Num(j, "sampleRate", 44100));
  r.tempo = Num(j, "tempo", 120);
  r.stepsPerBeat = static_cast<int>(Num(j, "stepsPerBeat", 4));
  // Zero steps means the length of the longest pattern; see LoopSteps.
  r.steps = static_cast<int>(Num(j, "steps", 0));
  r.volume = Num(j, "volume", 0.8f);
  if (auto it = j.find("loop"); it != j.end() && it->is_boolean()) r.wrap = it->get<bool>();
  if (!ReadLevel(j, r.hasLoudness, r.loudness, r.ceiling)) return fail("loudness or ceiling out of range");
  if (r.tempo < 20 || r.tempo > 400 || r.stepsPerBeat < 1 || r.stepsPerBeat > 16 || r.steps < 0 || r.steps > 1024)
    return fail("tempo or steps out of range");
  if (r.sampleRate < 8000 || r.sampleRate > 192000) return fail("sampleRate out of range");
  if (auto ins = j.find("instruments"); ins != j.end() && ins->is_object()) {
    for (auto it = ins->begin(); it != ins->end(); ++it) {
      SoundRecord s;
      std::string why;
      if (!ReadSound(*it, s, &why)) return fail("instrument \"" + it.key() + "\": " + why);
      // The name seeds the noise of an instrument without a seed, so the same key in two
      // differently named loops sounds different.
      s.name = r.name + "/" + it.key();
      // Notes are added to the loop sample by sample, so the instrument's own rate is overridden.
      s.sampleRate = r.sampleRate;
      r.instruments[it.key()] = std::move(s);
    }
  }
  auto tracks = j.find("tracks");
  if (tracks == j.end() || !tracks->is_array()) return fail("\"tracks\" must be an array");
  for (auto& tj : *tracks) {
    MusicTrack t;
    if (auto it = tj.find("instrument"); it != tj.end() && it->is_string()) t.instrument = it->get<std::string>();
    if (!r.instruments.count(t.instrument)) return fail("track uses unknown instrument \"" + t.instrument + "\"");
    t.gain = Num(tj, "gain", 1);
    if (auto it = tj.find("pattern"); it != tj.end() && it->is_string()) t.pattern = it->get<std::string>();
    r.tracks.push_back(std::move(t));
  }
  return true;
}

// Splits at whitespace of any length, so a pattern may be spaced out freely.
std::vector<std::string> Tokens(const std::string& pattern) {
  std::vector<std::string> out;
  std::istringstream in(pattern);
  std::string tok;
  while (in >> tok) out.push_back(tok);
  return out;
}

// A "tempo" key marks a music loop; everything else is read as a sound. A bad record is logged and
// skipped without stopping the others, and a repeated name replaces the earlier clip.
void RenderRecordInto(const json& j, std::map<std::string, AudioClipPtr>& out) {
  std::string why;
  // Read separately, so the log can name a record that fails to parse.
  std::string name = j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
  if (j.is_object() && j.contains("tempo")) {
    MusicLoopRecord r;
    if (ReadLoop(j, r, &why)) {
      out[r.name] = Synth::RenderLoop(r);
      return;
    }
  } else {
    SoundRecord r;
    if (ReadSound(j, r, &why)) {
      out[r.name] = Synth::Render(r);
      return;
    }
  }
  Log::Error("sound record \"{}\" skipped: {}", name, why);
}

}  // namespace

// Follows attack, decay and sustain until the gate, then falls from the level reached there. With
// an attack of 0.1 s and a gate of 0.05 s, the release starts from 0.5, so a short note does not
// jump.
float SynthEnvelope::Level(float t, float gate) const {
  // The share still to fall after a fraction u of a fall: straight, or exponential and
  // scaled to end at exactly 0.
  auto fall = [this](float u) {
    // This case also keeps the division below away from 1 - exp(0) = 0.
    if (curve <= 0) return 1.f - u;
    const float end = std::exp(-curve);
    // With curve 5, halfway through the fall about 0.076 is left, where the straight one has 0.5.
    return (std::exp(-curve * u) - end) / (1.f - end);
  };
  auto held = [&](float x) {
    if (x < attack) return attack > 0 ? x / attack : 1.f;
    x -= attack;
    // Falls from 1 to sustain: with 0.6, halfway down a straight decay is 0.6 + 0.4 * 0.5 = 0.8.
    if (x < decay) return sustain + (1.f - sustain) * fall(x / decay);
    return sustain;
  };
  if (t < 0) return 0;
  if (t < gate) return held(t);
  if (release <= 0) return 0;
  float u = (t - gate) / release;
  return u < 1 ? held(gate) * fall(u) : 0.f;
}

float SoundRecord::NaturalLength() const {
  float len = 0;
  for (auto& l : layers) len = std::max(len, l.start + LayerLength(l));
  return len;
}

// A given duration wins, even 0, which yields no frames. Otherwise a one-shot gets a short tail
// after its last layer; a loop gets none, since it would be heard as a gap.
size_t Synth::FrameCount(const SoundRecord& r) {
  float length = r.duration >= 0 ? r.duration : r.NaturalLength() + (r.loop ? 0.f : kTail);
  return static_cast<size_t>(std::ceil(length * static_cast<float>(r.sampleRate)));
}

namespace {
// Shorter tracks simply stay silent for the remaining steps.
int LoopSteps(const MusicLoopRecord& r) {
  if (r.steps > 0) return r.steps;
  int steps = 0;
  for (auto& t : r.tracks) steps = std::max(steps, static_cast<int>(Tokens(t.pattern).size()));
  return steps;
}
}  // namespace

// A wrapping loop lasts exactly its steps, so it repeats in time: 16 steps of 0.125 s are 2 s, or
// 88200 frames at 44100 Hz.
size_t Synth::FrameCount(const MusicLoopRecord& r) {
  double seconds = LoopSteps(r) * static_cast<double>(r.StepSeconds());
  if (!r.wrap) {
    // The last note's key is up by the end at the latest; its release rings on.
    float tail = 0;
    // The longest ring over all instruments is taken, whether or not a track ends on it.
    for (auto& [name, ins] : r.instruments)
      for (auto& l : ins.layers) tail = std::max(tail, l.start + l.envelope.release);
    seconds += static_cast<double>(tail + kTail);
  }
  return static_cast<size_t>(std::llround(seconds * r.sampleRate));
}

AudioClipPtr Synth::Render(const SoundRecord& r) {
  return std::make_shared<AudioClip>(r.name, r.sampleRate, 1, RenderSamples(r));
}

AudioClipPtr Synth::RenderLoop(const MusicLoopRecord& r) {
  return std::make_shared<AudioClip>(r.name, r.sampleRate, 1, RenderSamples(r));
}

namespace {

// A loop of `frames` frames: rendered with a lead-in (the filters settle, the attacks pass)
// and an overrun, keys held throughout; the overrun is crossfaded (equal power: the layers
// are mostly noise and detuned waves) into the start, so the last frame leads into the
// first as it did into the overrun. The seam goes where, within a few milliseconds, the
// waveform moves least from one sample to the next, so even noise wraps without a step.
std::vector<float> RenderSeamless(const SoundRecord& r, size_t frames) {
  const float sr = static_cast<float>(r.sampleRate);
  // At 44100 Hz this is 2205 frames of lead-in and 220 of search; the fade is 4410 frames, or a
  // quarter of a shorter loop.
  const size_t lead = static_cast<size_t>(0.05f * sr), search = static_cast<size_t>(0.005f * sr);
  const size_t fade = std::min(frames / 4, static_cast<size_t>(0.1f * sr));
  std::vector<float> raw(lead + search + frames + fade, 0.f);
  // The gate outlasts the buffer by a second, so no layer reaches its release inside it.
  RenderRaw(r, 1.f, static_cast<float>(raw.size()) / sr + 1.f, raw, 0, false);
  MixEffects(raw, r.sampleRate, r.lowPass, r.highPass, r.distortion);
  size_t from = lead;
  float smallest = 1e9f;
  for (size_t k = lead; k <= lead + search; ++k) {
    // This is the step heard at the wrap: the loop ends on raw[k + frames - 1], and the crossfade
    // makes it begin close to raw[k + frames].
    const float step = std::fabs(raw[k + frames] - raw[k + frames - 1]);
    if (step < smallest) {
      smallest = step;
      from = k;
    }
  }
  std::vector<float> out(raw.begin() + static_cast<std::ptrdiff_t>(from),
                         raw.begin() + static_cast<std::ptrdiff_t>(from + frames));
  for (size_t i = 0; i < fade; ++i) {
    // The angle runs from near 0 to near a quarter turn, so the first frame is almost all overrun
    // and the last almost all loop. The squares of sine and cosine add up to 1, which keeps the
    // power even.
    const float a = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade) * 1.5707963f;
    out[i] = out[i] * std::sin(a) + raw[from + frames + i] * std::cos(a);
  }
  return out;
}

}  // namespace

std::vector<float> Synth::RenderSamples(const SoundRecord& r) {
  const size_t frames = FrameCount(r);
  std::vector<float> buf;
  if (r.loop && frames > 0) {
    buf = RenderSeamless(r, frames);
  } else {
    // An explicit duration shorter than the layers cuts them off here.
    buf.assign(frames, 0.f);
    RenderRaw(r, 1.f, -1, buf, 0, false);
    MixEffects(buf, r.sampleRate, r.lowPass, r.highPass, r.distortion);
  }
  // The offset goes before the fades, because the high-pass can leave the ends away from zero.
  RemoveOffset(buf, r.sampleRate, r.loop);
  // Faded first, so the level counts the sound as it will be heard.
  if (!r.loop) FadeEnds(buf, r.sampleRate);
  if (r.hasLoudness) Level(buf, r.sampleRate, r.loudness, r.ceiling, r.loop);
  else Normalise(buf, r.volume);
  return buf;
}

std::vector<float> Synth::RenderSamples(const MusicLoopRecord& r) {
  const int steps = LoopSteps(r);
  std::vector<std::vector<std::string>> patterns;
  for (auto& t : r.tracks) patterns.push_back(Tokens(t.pattern));
  const double stepSeconds = r.StepSeconds();
  const size_t total = FrameCount(r);
  std::vector<float> buf(total, 0.f);
  // Returns before the modulo by `total` below.
  if (total == 0) return buf;
  for (size_t ti = 0; ti < r.tracks.size(); ++ti) {
    const MusicTrack& track = r.tracks[ti];
    const SoundRecord& ins = r.instruments.at(track.instrument);
    const auto& tok = patterns[ti];
    std::vector<float> note;
    // A note repeats often: render each (pitch, held steps) once and copy it in.
    std::map<std::pair<float, int>, std::vector<float>> cache;
    for (int k = 0; k < steps && k < static_cast<int>(tok.size()); ++k) {
      const std::string& t = tok[static_cast<size_t>(k)];
      // A dot is a rest. A dash extends the note before it and is counted there, so on its own it
      // starts nothing.
      if (t == "." || t == "-") continue;
      float ratio = 1;
      // An x plays the instrument at its own pitch, which suits drums.
      if (t != "x" && t != "X") {
        float f = NoteFrequency(t);
        if (f <= 0) {
          Log::Warn("loop \"{}\": \"{}\" is not a note", r.name, t);
          continue;
        }
        // A5 is 880 Hz, so over a base of 440 Hz the ratio is 2.
        ratio = f / (ins.baseFrequency > 0 ? ins.baseFrequency : 440.f);
      }
      int held = 1;
      // "C4 - - ." holds for 3 steps. The count stops at the end of the pattern and does not carry
      // on from its start.
      while (k + held < static_cast<int>(tok.size()) && k + held < steps && tok[static_cast<size_t>(k + held)] == "-")
        ++held;
      auto& rendered = cache[{ratio, held}];
      if (rendered.empty()) {
        float gate = static_cast<float>(held * stepSeconds);
        float len = 0;
        // RenderLayer counts the gate from each layer's start, so a late layer also ends later.
        for (auto& l : ins.layers) len = std::max(len, l.start + gate + l.envelope.release);
        // The extra sample keeps the vector from being empty, which is how the cache tells a note
        // not rendered yet.
        rendered.assign(static_cast<size_t>(std::ceil(len * static_cast<float>(r.sampleRate))) + 1, 0.f);
        RenderRaw(ins, ratio, gate, rendered, 0, false);
        MixEffects(rendered, r.sampleRate, ins.lowPass, ins.highPass, ins.distortion);
      }
      // Computed from the step number, not by adding rounded step lengths, so long loops do not
      // drift.
      size_t at = static_cast<size_t>(std::llround(k * stepSeconds * r.sampleRate));
      if (r.wrap) {
        // A note ringing past the end continues at the start, several times round if it is longer
        // than the loop.
        for (size_t i = 0; i < rendered.size(); ++i) buf[(at + i) % total] += rendered[i] * track.gain;
      } else {
        for (size_t i = 0; i < rendered.size() && at + i < total; ++i) buf[at + i] += rendered[i] * track.gain;
      }
    }
  }
  // The same finish as for a sound, with `wrap` in the place of `loop`.
  RemoveOffset(buf, r.sampleRate, r.wrap);
  if (!r.wrap) FadeEnds(buf, r.sampleRate);
  if (r.hasLoudness) Level(buf, r.sampleRate, r.loudness, r.ceiling, r.wrap);
  else Normalise(buf, r.volume);
  return buf;
}

// Parsing is told not to throw; bad text comes back as a discarded value. `error` may be null.
bool Synth::ParseSound(std::string_view text, SoundRecord& out, std::string* error) {
  auto j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "not JSON";
    return false;
  }
  return ReadSound(j, out, error);
}

bool Synth::ParseLoop(std::string_view text, MusicLoopRecord& out, std::string* error) {
  auto j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "not JSON";
    return false;
  }
  return ReadLoop(j, out, error);
}

std::map<std::string, AudioClipPtr> Synth::RenderJson(std::string_view text) {
  // Clips are immutable, so a process that starts the game many times (the test suites)
  // renders each authored text once.
  static std::mutex cacheMutex;
  // The transparent comparison lets find take the string_view without building a string.
  static std::map<std::string, std::map<std::string, AudioClipPtr>, std::less<>> cache;
  {
    std::lock_guard lock(cacheMutex);
    if (auto it = cache.find(text); it != cache.end()) return it->second;
  }
  // Rendered without the lock, so two threads may both render the same new text; emplace then
  // keeps the first result. Callers get a copy of the map that shares the clips.
  std::map<std::string, AudioClipPtr> out = RenderJsonUncached(text);
  std::lock_guard lock(cacheMutex);
  cache.emplace(std::string(text), out);
  return out;
}

// Accepts an array of records, an object with "sounds" or "loops" arrays, or a single record.
std::map<std::string, AudioClipPtr> Synth::RenderJsonUncached(std::string_view text) {
  std::map<std::string, AudioClipPtr> out;
  auto j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    Log::Error("sound records are not JSON");
    return out;
  }
  if (j.is_array()) {
    for (auto& r : j) RenderRecordInto(r, out);
  } else if (j.is_object() && (j.contains("sounds") || j.contains("loops"))) {
    // Loops come second, so a loop replaces a sound of the same name.
    for (const char* key : {"sounds", "loops"})
      if (auto it = j.find(key); it != j.end() && it->is_array())
        for (auto& r : *it) RenderRecordInto(r, out);
  } else {
    RenderRecordInto(j, out);
  }
  return out;
}

std::map<std::string, AudioClipPtr> Synth::RenderFolder(const std::filesystem::path& folder) {
  std::map<std::string, AudioClipPtr> out;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With the error code, a folder that cannot be opened gives an empty result instead of an
  // exception.
  for (auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting makes the same file win each time two define one name.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    for (auto& [name, clip] : RenderJson(ss.str())) out[name] = clip;
  }
  return out;
}

// Reads a letter, an optional # or b, and an octave that may be negative; everything else gives
// -1. The first character is the letter in either case, so "bb3" is B flat 3.
float Synth::NoteFrequency(std::string_view note) {
  if (note.size() < 2) return -1;
  static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
  if (letter < 'A' || letter > 'G') return -1;
  int semi = kSemis[letter - 'A'];
  size_t i = 1;
  if (note[i] == '#') {
    ++semi;
    ++i;
  } else if (note[i] == 'b') {
    --semi;
    ++i;
  }
  if (i >= note.size()) return -1;
  bool negative = note[i] == '-';
  if (negative) ++i;
  if (i >= note.size()) return -1;
  int octave = 0;
  for (; i < note.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(note[i]))) return -1;
    octave = octave * 10 + (note[i] - '0');
  }
  if (negative) octave = -octave;
  // C#4 is 5 * 12 + 1 = 61, about 277.2 Hz. Cb4 has semitone -1 and gives 59, the same as B3.
  int midi = (octave + 1) * 12 + semi;  // C4 = 60, A4 = 69
  return 440.f * std::exp2(static_cast<float>(midi - 69) / 12.f);
}

}  // namespace vt
