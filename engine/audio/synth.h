#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace vt {

// The sound synthesiser: every sound of the game is rendered at start-up from records in
// assets/audio/*.json. A file holds one record (an object with "name"), an array of records,
// or {"sounds": [...], "loops": [...]}. Every field but "name" is optional.
//
// A sound (a sound effect, or an instrument of a loop):
//   {
//     "name": "cannonThump",
//     "sampleRate": 44100,
//     "duration": 0.8,        // seconds; default: the longest layer (start + gate + release)
//     "volume": 0.9,          // the rendered clip is scaled so its peak is this (0…1)
//     "loudness": -18,        // instead: scaled so its active RMS (AudioClip::ActiveRms) is
//                             // this many dBFS, peaks limited to "ceiling" (default 0.9)
//     "loop": false,          // a loop: rendered "duration" long with its keys held, its end
//                             // crossfaded into its start, so it repeats without a seam
//     "lowPass": 0, "highPass": 0,   // cutoffs in Hz on the mix, 0 = off (two-pole)
//     "distortion": 0,        // 0…1, soft clipping of the mix
//     "seed": 7,              // noise seed; default: from the name, so renders repeat
//     "layers": [ {
//       "wave": "sine",       // sine | square | saw | triangle | noise
//       "frequency": 110,     // Hz (noise: ignored unless "lowPass"/"highPass" shape it)
//       "frequencyEnd": 40,   // pitch sweep target over "sweepTime"; default: no sweep
//       "sweepTime": 0.3,     // default: the layer's whole length
//       "sweep": "exponential",   // or "linear"
//       "duty": 0.5,          // square wave pulse width
//       "vibratoRate": 0, "vibratoDepth": 0,   // Hz, semitones
//       "gain": 1,            // the layer's level in the mix
//       "start": 0,           // seconds after the sound starts
//       "envelope": {"attack": 0.005, "decay": 0.1, "sustain": 0.5, "release": 0.2,
//                    "hold": 0.1,  // how long the key is held (default attack + decay)
//                    "curve": 0},  // decay and release: 0 straight, > 0 exponential (4: a
//                                  // struck or plucked fall, most of it early)
//       "lowPass": 0, "lowPassEnd": 0,   // per-layer low-pass, optionally swept over the layer
//       "highPass": 0,
//       "distortion": 0
//     } ]
//   }
//
// A music loop (a record with "tempo"): steps of a bar grid, one line per instrument track.
//   {
//     "name": "menuTheme",
//     "tempo": 112,           // beats per minute
//     "stepsPerBeat": 4,      // default 4 (sixteenth notes)
//     "steps": 32,            // loop length in steps (default: the longest pattern)
//     "volume": 0.8, "sampleRate": 44100,
//     "instruments": { "bass": { sound record }, "kick": { sound record } },
//     "tracks": [
//       {"instrument": "bass", "gain": 0.7,
//        "pattern": "C2 - - . G1 - . . A#1 - . . F2 . . ."},
//       {"instrument": "kick", "pattern": "x . . . x . . . x . . . x . x ."}
//     ]
//   }
// Pattern tokens, one per step: a note ("C4", "F#3", "Bb2"; A4 = 440 Hz) plays the
// instrument transposed from its "baseFrequency" (default 440: author instruments at A4),
// "x" plays it untransposed (drums), "-" holds the previous note one more step, "." rests.
// A held note keeps the key down (the envelope's gate) for its steps. Tails that run past
// the end of the loop wrap to its start, so the loop repeats seamlessly; with "loop": false
// (a sting played once) they ring on past the end instead, faded out like a sound's. "loudness"
// and "ceiling" level it as they do a sound.
//
// Every clip is centred (no offset). A sound that is not a loop always starts and ends at
// silence: it fades in over its first 3 ms and out over its last 10 ms, and rings on 20 ms
// past its layers (unless "duration" says otherwise), so a filter's tail is not cut off.

enum class SynthWave : uint8_t { Sine, Square, Saw, Triangle, Noise };

struct SynthEnvelope {
  float attack = 0.005f, decay = 0.05f, sustain = 0.7f, release = 0.1f;
  float hold = -1;  // < 0: attack + decay
  float curve = 0;  // 0: decay and release fall in a straight line; > 0: exponentially
  float Gate() const { return hold >= 0 ? hold : attack + decay; }
  /// The level at `t` seconds for a key held `gate` seconds.
  float Level(float t, float gate) const;
};

struct SynthLayer {
  SynthWave wave = SynthWave::Sine;
  float frequency = 440, frequencyEnd = -1, sweepTime = -1;
  bool exponentialSweep = true;
  float duty = 0.5f;
  float vibratoRate = 0, vibratoDepth = 0;
  float gain = 1, start = 0;
  SynthEnvelope envelope;
  float lowPass = 0, lowPassEnd = 0, highPass = 0;
  float distortion = 0;
};

struct SoundRecord {
  std::string name;
  int sampleRate = 44100;
  float duration = -1;
  float volume = 0.9f;
  bool loop = false;
  bool hasLoudness = false;
  float loudness = -18, ceiling = 0.9f;
  float lowPass = 0, highPass = 0, distortion = 0;
  float baseFrequency = 440;
  uint32_t seed = 0;
  bool hasSeed = false;
  std::vector<SynthLayer> layers;
  /// start + gate + release of the longest layer.
  float NaturalLength() const;
};

struct MusicTrack {
  std::string instrument;
  float gain = 1;
  std::string pattern;
};

struct MusicLoopRecord {
  std::string name;
  int sampleRate = 44100;
  float tempo = 120;
  int stepsPerBeat = 4;
  int steps = 0;
  float volume = 0.8f;
  bool wrap = true;  // tails wrap to the start (a loop); false: they ring on past the end
  bool hasLoudness = false;
  float loudness = -18, ceiling = 0.9f;
  std::map<std::string, SoundRecord> instruments;
  std::vector<MusicTrack> tracks;
  float StepSeconds() const { return 60.f / (tempo * static_cast<float>(stepsPerBeat)); }
};

class Synth {
 public:
  /// A mono clip of the record.
  static AudioClipPtr Render(const SoundRecord& record);
  /// A mono clip exactly steps × step length long (plus its tails when it does not wrap).
  static AudioClipPtr RenderLoop(const MusicLoopRecord& record);
  /// The samples Render / RenderLoop put in their clip.
  static std::vector<float> RenderSamples(const SoundRecord& record);
  static std::vector<float> RenderSamples(const MusicLoopRecord& record);
  /// How many frames the rendered clip has (known without rendering).
  static size_t FrameCount(const SoundRecord& record);
  static size_t FrameCount(const MusicLoopRecord& record);

  /// Reads records from JSON text; false with a reason on malformed input.
  static bool ParseSound(std::string_view json, SoundRecord& out, std::string* error = nullptr);
  static bool ParseLoop(std::string_view json, MusicLoopRecord& out, std::string* error = nullptr);
  /// Renders every record of a JSON text (one, an array, or {"sounds", "loops"}), by name.
  /// Malformed records are logged and skipped. The same text twice returns the same clips
  /// (rendered once per process).
  static std::map<std::string, AudioClipPtr> RenderJson(std::string_view json);
  static std::map<std::string, AudioClipPtr> RenderJsonUncached(std::string_view json);
  /// RenderJson of every *.json file in a folder (assets/audio).
  static std::map<std::string, AudioClipPtr> RenderFolder(const std::filesystem::path& folder);

  /// Fade lengths every one-shot gets, and the ring-on past its layers.
  static constexpr float kFadeIn = 0.003f, kFadeOut = 0.010f, kTail = 0.020f;

  /// The frequency of a note name ("A4" = 440, "C#3", "Eb2"); < 0 if it is not a note.
  static float NoteFrequency(std::string_view note);
};

}  // namespace vt
