#pragma once
#include <array>
#include <string>
#include <string_view>

namespace vt {

/// One output of the mixer; sources route into a group.
struct AudioMixerGroup {
  std::string name;
  /// The exposed parameter that sets this group's level in dB ("" for none).
  std::string volumeParameter;
  float volumeDb = 0;
};

/// The game's one mixer: groups "Music", "Effects", "Engine" and "UI", and the exposed
/// parameters "MusicVolume", "EffectsVolume", "EngineVolume" in decibels (0 = normal,
/// −80 or lower = silent). A group's gain is the linear value of its parameter.
class AudioMixer {
 public:
  enum GroupId { Music, Effects, Engine, UI, GroupCount };

  AudioMixer();
  /// The instance AudioSystem uses (there is one mixer).
  static AudioMixer& Main();

  AudioMixerGroup* FindGroup(std::string_view name);
  AudioMixerGroup& Group(GroupId id) { return groups_[id]; }
  /// Sets an exposed parameter; false for an unknown name.
  bool SetFloat(std::string_view parameter, float db);
  /// Reads an exposed parameter; false for an unknown name.
  bool GetFloat(std::string_view parameter, float& db) const;
  /// The linear gain of a group (null: no group, gain 1).
  float GroupGain(const AudioMixerGroup* group) const;
  void ResetParameters();

  static float DbToLinear(float db);
  /// Silence (0 or less) maps to −80 dB.
  static float LinearToDb(float linear);

 private:
  std::array<AudioMixerGroup, GroupCount> groups_;
};

/// The global listener volume (0…1): sound on/off.
struct AudioListener {
  static float Volume() { return volume_; }
  static void SetVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

 private:
  static inline float volume_ = 1;
};

}  // namespace vt
