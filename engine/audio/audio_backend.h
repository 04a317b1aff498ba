#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace vt {

/// Where voices become sound. The main thread decides what plays and for how long; a
/// backend only renders voices: start one at a frame offset, change its gain/pitch, stop it.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* Name() const = 0;
  /// How many voices can sound at once.
  virtual int VoiceCount() const = 0;
  virtual void Start(int voice, AudioClipPtr clip, double startSeconds, float gain, float pitch, bool loop) = 0;
  virtual void Set(int voice, float gain, float pitch, bool paused) = 0;
  virtual void Stop(int voice) = 0;
};

/// Keeps no sound at all (headless runs); timing lives in AudioSystem, so it still keeps time.
std::unique_ptr<AudioBackend> MakeNullAudioBackend(int voices = 64);
/// SDL2_mixer: opens the device with Mix_OpenAudio and mixes our voices (resampled for
/// pitch) into its output. Null (and logged) when no audio device opens.
std::unique_ptr<AudioBackend> MakeSdlMixerAudioBackend(int voices = 64, int frequency = 44100);

}  // namespace vt
