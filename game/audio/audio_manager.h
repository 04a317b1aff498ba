#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace vt {

/// The global sound switches and mixer-level fades. All operations are static; the component
/// only gives the menus something to put in a scene.
class AudioManager : public Component {
 public:
  /// The settings-store integer "audioOn" (default 1) is 1.
  static bool IsSoundOn();
  /// Listener volume 1 and "audioOn" = 1.
  static void SetSoundOn();
  /// Listener volume 0 and "audioOn" = 0.
  static void SetSoundOff();
  static void ToggleSound();
  /// Applies the stored switch to the listener (start-up).
  static void ApplyStoredSound();

  /// The player's music and effects levels, 0…100 (device settings "musicVolume" and
  /// "effectsVolume", default 100); effects cover the world, the engines and the menus.
  static int MusicVolume();
  static int EffectsVolume();
  static void SetMusicVolume(int percent);
  static void SetEffectsVolume(int percent);
  /// Applies the stored levels to the mixer (start-up).
  static void ApplyStoredVolumes();

  /// "MusicVolume" = dB.
  static void SetMusicTo(float db);
  /// "EngineVolume" and "EffectsVolume" = dB.
  static void SetGameAudioTo(float db);
  /// Fades "MusicVolume" from its current value to `db` over `seconds` of real time.
  static Routine FadeMusicTo(float db, float seconds);
  /// Ducks music and game sounds to −20 dB while the named jingle plays on the UI group, then
  /// restores both to 0 dB (also when the name has no sound).
  static Routine FadeMusicForSound(std::string name);
  static Routine AllUpgradedSound() { return FadeMusicForSound("tankLevelUp"); }
};

}  // namespace vt
