/*
 * Controls how loud the game is on three separate levels: the on/off switch acts on the listener,
 * the player's percentages act on mixer groups, and the fades move named mixer parameters in dB.
 * The switch and the percentages are written to the device settings when they change, and the
 * ApplyStored functions put them into effect again at start-up. Fades are never stored, so ducking
 * for a jingle leaves the player's choices untouched.
 */
#include "game/audio/audio_manager.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/platform/device_settings.h"
#include "game/audio/audio_map.h"

namespace vt {

namespace {
constexpr const char* kAudioOnKey = "audioOn";
// A drop of 20 dB is a tenth of the amplitude, so the music stays faintly audible.
constexpr float kDuckDb = -20;
constexpr const char* kMusicVolumeKey = "musicVolume";
constexpr const char* kEffectsVolumeKey = "effectsVolume";

// Clamps on reading too, so a stored value outside the range cannot reach the mixer.
int StoredPercent(const char* key) { return std::clamp(DeviceSettings::GetInt(key, 100), 0, 100); }
void ApplyMusic(int percent) { AudioMixer::Main().SetPlayerVolume(AudioMixer::Music, static_cast<float>(percent) / 100.f); }
void ApplyEffects(int percent) {
  // One setting drives three groups, so they have to be updated together.
  for (auto group : {AudioMixer::Effects, AudioMixer::Engine, AudioMixer::UI})
    AudioMixer::Main().SetPlayerVolume(group, static_cast<float>(percent) / 100.f);
}
}  // namespace

int AudioManager::MusicVolume() { return StoredPercent(kMusicVolumeKey); }
int AudioManager::EffectsVolume() { return StoredPercent(kEffectsVolumeKey); }

void AudioManager::SetMusicVolume(int percent) {
  percent = std::clamp(percent, 0, 100);
  DeviceSettings::SetInt(kMusicVolumeKey, percent);
  ApplyMusic(percent);
}

void AudioManager::SetEffectsVolume(int percent) {
  percent = std::clamp(percent, 0, 100);
  DeviceSettings::SetInt(kEffectsVolumeKey, percent);
  ApplyEffects(percent);
}

void AudioManager::ApplyStoredVolumes() {
  ApplyMusic(MusicVolume());
  ApplyEffects(EffectsVolume());
}

// Only the value 1 means on; anything else stored under the key counts as off.
bool AudioManager::IsSoundOn() { return DeviceSettings::GetInt(kAudioOnKey, 1) == 1; }

void AudioManager::SetSoundOn() {
  AudioListener::SetVolume(1);
  DeviceSettings::SetInt(kAudioOnKey, 1);
}

void AudioManager::SetSoundOff() {
  AudioListener::SetVolume(0);
  DeviceSettings::SetInt(kAudioOnKey, 0);
}

void AudioManager::ToggleSound() {
  if (IsSoundOn()) SetSoundOff();
  else SetSoundOn();
}

void AudioManager::ApplyStoredSound() { AudioListener::SetVolume(IsSoundOn() ? 1.f : 0.f); }

void AudioManager::SetMusicTo(float db) { AudioMixer::Main().SetFloat("MusicVolume", db); }

void AudioManager::SetGameAudioTo(float db) {
  AudioMixer::Main().SetFloat("EngineVolume", db);
  AudioMixer::Main().SetFloat("EffectsVolume", db);
}

// Interpolates in dB from the level found at the start: from 0 to -20 over 0.5 seconds it passes
// -10 after 0.25.
Routine AudioManager::FadeMusicTo(float db, float seconds) {
  float from = 0;
  AudioMixer::Main().GetFloat("MusicVolume", from);
  float t = 0;
  while (t < seconds) {
    SetMusicTo(Mathf::LerpUnclamped(from, db, t / seconds));
    co_await Wait::ForEndOfFrame();
    // Unscaled time keeps the fade running at its normal speed while game time is slowed or
    // stopped.
    t += Time::unscaledDeltaTime;
  }
  // The loop ends before it has set the exact target, so it is set here. A duration of 0 skips the
  // loop and jumps straight to it.
  SetMusicTo(db);
}

// Takes the name by value because the routine is suspended before using it, when the caller's
// string may be gone. Music fades down first, then the game sounds drop at once and the jingle
// starts.
Routine AudioManager::FadeMusicForSound(std::string name) {
  co_await FadeMusicTo(kDuckDb, 0.5f);
  SetGameAudioTo(kDuckDb);
  AudioSource* jingle = AudioMap::PlayClipAt(name, Vec3{}, AudioMap::UI());
  // Without a sound there is no length to wait for; the volumes are restored at once.
  if (jingle && jingle->clip) co_await Wait::SecondsRealtime(jingle->clip->Length());
  // Returns to 0 dB whatever the levels were before, so another level set earlier through
  // SetMusicTo or SetGameAudioTo is not brought back.
  SetGameAudioTo(0);
  co_await FadeMusicTo(0, 0.5f);
}

}  // namespace vt
