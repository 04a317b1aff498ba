#pragma once
#include <cstddef>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/limiter.h"

namespace vt {

/// What a voice sounds like this moment.
struct VoiceParams {
  float gain = 1;
  float pan = 0;  // −1 left … 0 centre … +1 right
  float pitch = 1;
};

/// Mixes voices into interleaved stereo: each resampled for its pitch, its gain and pan
/// glided across the buffer, a voice stopped mid-sound faded out over a few milliseconds
/// instead of cut, and the sum limited under the master ceiling (six explosions at once
/// come out loud, not clipped). Not thread-safe: the device backend locks around it.
class VoiceMixer {
 public:
  static constexpr float kCeiling = 0.89f;  // −1 dBFS
  static constexpr float kStopFade = 0.005f;

  VoiceMixer(int voices, int frequency);
  int VoiceCount() const { return static_cast<int>(voices_.size()); }
  int Frequency() const { return frequency_; }

  void Start(int voice, AudioClipPtr clip, double startSeconds, VoiceParams params, bool loop);
  void Set(int voice, VoiceParams params, bool paused);
  void Stop(int voice);
  /// Overwrites `frames` stereo frames with the next stretch of the mix.
  void Mix(float* stereo, size_t frames);

  /// A centred voice keeps its full level in both channels; one panned fully to a side is
  /// silent in the other (gain for the left and the right channel).
  static void PanGains(float pan, float& left, float& right);

 private:
  struct Voice {
    AudioClipPtr clip;
    double position = 0;  // in clip frames
    VoiceParams params;
    float left = 0, right = 0;  // gains applied at the end of the last buffer
    int fadeIn = 0;             // frames of fade-in still to go (a voice started mid-clip)
    int fadeOut = -1;           // frames of fade-out still to go; < 0: not stopping
    bool loop = false, paused = false, active = false, started = false;
  };
  void MixVoice(Voice& v, float* stereo, size_t frames);

  std::vector<Voice> voices_;
  std::vector<Voice> stopping_;  // voices fading out after a Stop, as many slots as voices
  int frequency_;
  int stopFrames_;
  Limiter limiter_;
};

}  // namespace vt
