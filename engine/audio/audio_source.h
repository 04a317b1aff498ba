#pragma once
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace vt {

struct AudioMixerGroup;

/// Plays clips on its node. Settings are plain fields, read by AudioSystem every frame, so a
/// pitch that follows the throttle just writes `pitch`. Playback time runs on real time at
/// `pitch` speed, in every backend (the null one too), so "wait for the clip's length" and
/// IsPlaying work headless. Disabling or destroying the source stops it.
class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1;
  float pitch = 1;  // 0.5 = an octave down; resampled, so length changes with it
  bool loop = false;
  bool playOnAwake = false;
  AudioMixerGroup* outputGroup = nullptr;  // a group of AudioMixer::Main(); null: none

  ~AudioSource() override;

  void Play();
  /// Starts after `seconds` of real time (IsPlaying is true while waiting).
  void PlayDelayed(float seconds);
  void Stop();
  void Pause();
  void UnPause();
  /// Plays `clip` once over whatever this source plays, at volume × volumeScale.
  void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1);

  /// The clip plays, waits to start or a one-shot still sounds (not while paused).
  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }
  /// Seconds into the clip.
  float Time() const { return static_cast<float>(time_); }
  void SetTime(float seconds);
  /// volume × group gain × listener volume, as last sent to the backend.
  float EffectiveVolume() const;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  bool playing_ = false;  // the main clip plays or waits for its delay
  bool paused_ = false;
  double time_ = 0;
  double delay_ = 0;
  int voice_ = -1;
  int oneShots_ = 0;
  bool registered_ = false;
};

}  // namespace vt
