/*
 * Holds the playback state of one source and passes requests to the current AudioSystem, which
 * moves the time on and owns the voices. A source can be playing without a voice, so playing_ and
 * voice_ are separate. Registration comes before any sound, because the system only advances
 * registered sources.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace vt {

namespace {
AudioSystem* SystemOrWarn() {
  AudioSystem* sys = AudioSystem::Current();
  static bool warned = false;
  if (!sys && !warned) {
    warned = true;
    Log::Warn("an AudioSource played with no AudioSystem running; nothing will sound");
  }
  return sys;
}
}  // namespace

AudioSource::~AudioSource() {
  // The system keeps raw pointers to its sources, so one must not vanish while still listed.
  if (registered_ && AudioSystem::Current()) AudioSystem::Current()->Unregister(this);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float seconds) {
  AudioSystem* sys = SystemOrWarn();
  if (!sys || !clip || !IsActiveAndEnabled()) return;
  sys->Register(this);
  playing_ = true;
  paused_ = false;
  // The state is set before StartVoice, which reads it: with a delay pending, it only releases the
  // old voice, and the system starts the new one later.
  time_ = 0;
  delay_ = seconds > 0 ? seconds : 0;
  sys->StartVoice(*this);
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  delay_ = 0;
  if (AudioSystem* sys = AudioSystem::Current()) {
    sys->StopVoice(voice_);
    sys->StopOneShotsOf(this);
  }
  // Covers the case where no system is left to reset the handle.
  voice_ = -1;
}

void AudioSource::Pause() {
  if (!playing_ && oneShots_ == 0) return;
  paused_ = true;
  // The voice is kept, silenced and marked paused, so playback can go on from the same place.
  if (AudioSystem* sys = AudioSystem::Current(); sys && voice_ >= 0) sys->Backend().Set(voice_, {0, 0, pitch}, true);
}

// Clearing the flag is enough: the system's next Advance sends the voice its real gain again.
void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
  AudioSystem* sys = SystemOrWarn();
  if (!sys || !oneShot || !IsActiveAndEnabled()) return;
  sys->Register(this);
  sys->AddOneShot(*this, std::move(oneShot), volumeScale);
}

bool AudioSource::IsPlaying() const { return !paused_ && (playing_ || oneShots_ > 0); }

void AudioSource::SetTime(float seconds) {
  if (!clip) return;
  float len = clip->Length();
  time_ = seconds < 0 ? 0 : (seconds > len ? len : seconds);
  if (playing_ && delay_ <= 0)
    if (AudioSystem* sys = AudioSystem::Current()) sys->StartVoice(*this);
}

float AudioSource::EffectiveVolume() const {
  AudioSystem* sys = AudioSystem::Current();
  return sys ? sys->GainOf(*this) : 0.f;
}

// Stop also rewinds, so enabling the source again does not resume the sound.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  Stop();
  if (registered_ && AudioSystem::Current()) AudioSystem::Current()->Unregister(this);
}

}  // namespace vt
