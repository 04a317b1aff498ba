#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/engine_system.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/object.h"
#include "engine/math/rect.h"
#include "engine/math/vec2.h"

namespace vt {

class AudioSource;

/// Runs every AudioSource: advances playback on real time after each frame (AfterFrame),
/// ends clips that ran out, and sends volume × group gain × listener volume, pan and pitch to
/// the backend's voices. Sources in a placed group (effects, engines) are panned and
/// attenuated by where they are against the listener's view (the camera's world rectangle);
/// without a view everything is centred. One exists per Application (AudioSystem::Current()).
class AudioSystem : public EngineSystem {
 public:
  /// Null backend: the null one (headless).
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
  ~AudioSystem() override;
  static AudioSystem* Current() { return current_; }

  AudioBackend& Backend() { return *backend_; }
  AudioMixer& Mixer() { return AudioMixer::Main(); }
  /// Voices in use (main clips and one-shots).
  int VoicesInUse() const;

  /// Where the listener looks: fills the world rectangle on screen, false when there is none.
  /// Asked once per frame.
  void SetListenerView(std::function<bool(Rect&)> view) { viewSource_ = std::move(view); }
  /// Pan (−1…1) and distance gain (0…1) of a sound at `source` heard from `view`: panned
  /// with its place across the screen, full level on screen, fading out beyond it.
  struct Placement {
    float pan = 0;
    float gain = 1;
  };
  static Placement Place(Vec2 source, const Rect& view);

  /// Advances every source by `seconds` of real time (AfterFrame passes the frame's time).
  void Advance(float seconds);
  void AfterFrame() override;
  /// A paused application is silent until it resumes.
  void OnApplicationPause(bool paused) override;
  bool Muted() const { return muted_; }

 private:
  friend class AudioSource;
  struct OneShot {
    Ref<AudioSource> owner;
    AudioClipPtr clip;
    double time = 0;
    float volumeScale = 1;
    int voice = -1;
    bool active = false;
  };
  void Register(AudioSource* s);
  void Unregister(AudioSource* s);
  void StartVoice(AudioSource& s);
  void StopVoice(int& voice);
  void AddOneShot(AudioSource& s, AudioClipPtr clip, float volumeScale);
  int AcquireVoice();
  float GainOf(const AudioSource& s) const;
  VoiceParams ParamsOf(const AudioSource& s, float volumeScale = 1) const;
  void StopOneShotsOf(const AudioSource* s);

  static inline AudioSystem* current_ = nullptr;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  std::vector<OneShot> oneShots_;
  std::vector<bool> voiceBusy_;
  std::function<bool(Rect&)> viewSource_;
  Rect view_;
  bool hasView_ = false;
  bool muted_ = false;
};

}  // namespace vt
