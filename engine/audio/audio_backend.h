#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/voice_mixer.h"

namespace vt {

/// Where voices become sound. The main thread decides what plays and for how long; a
/// backend only renders voices: start one at a frame offset, change its gain/pitch, stop it.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* Name() const = 0;
  /// How many voices can sound at once.
  virtual int VoiceCount() const = 0;
  virtual void Start(int voice, AudioClipPtr clip, double startSeconds, VoiceParams params, bool loop) = 0;
  virtual void Set(int voice, VoiceParams params, bool paused) = 0;
  virtual void Stop(int voice) = 0;
  /// The main thread's clock moved on by `seconds` (a device keeps its own time; an offline
  /// backend renders that much).
  virtual void Advance(double /*seconds*/) {}
  /// Silences the output (every voice keeps its place) or lets it sound again.
  virtual void SetMuted(bool /*muted*/) {}
};

/// Keeps no sound at all (headless runs); timing lives in AudioSystem, so it still keeps time.
std::unique_ptr<AudioBackend> MakeNullAudioBackend(int voices = 64);
/// Mixes in step with the game's clock instead of a device and writes what it heard to a
/// 16-bit stereo WAV file when it goes (a fight rendered headless, to listen to and measure).
/// `recorded`, when given, receives the interleaved samples too.
std::unique_ptr<AudioBackend> MakeRecordingAudioBackend(std::filesystem::path wav, int voices = 64,
                                                        int frequency = 44100,
                                                        std::vector<float>* recorded = nullptr);
/// SDL2_mixer: opens the device with Mix_OpenAudio and mixes our voices (resampled for
/// pitch) into its output. Null (and logged) when no audio device opens.
std::unique_ptr<AudioBackend> MakeSdlMixerAudioBackend(int voices = 64, int frequency = 44100);

}  // namespace vt
