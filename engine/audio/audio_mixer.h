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
  /// The player's own level for the group (0…1, a setting), apart from the game's fades.
  float playerVolume = 1;
  /// Sounds of the world (effects, engines): panned and attenuated by where they are on
  /// screen. The others (music, menus) stay centred.
  bool placed = false;
  /// Ducking under big moments, apart from the exposed parameter: dB (≤ 0) now, held for
  /// duckHold seconds more, then back towards 0 at duckRelease dB per second.
  float duckDb = 0, duckHold = 0, duckRelease = 0;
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
  /// The player's level of a group, 0…1 (clamped).
  void SetPlayerVolume(GroupId id, float volume);
  /// The linear gain of a group, its ducking and the player's level included (null: no
  /// group, gain 1).
  float GroupGain(const AudioMixerGroup* group) const;
  void ResetParameters();
  /// Lowers a group by `db` at once (a deeper duck wins), holds it for `holdSeconds`, then lets it
  /// back up at `releaseDbPerSecond`.
  void Duck(GroupId id, float db, float holdSeconds, float releaseDbPerSecond);
  /// Moves every duck on by `seconds` of real time.
  void AdvanceDucks(float seconds);

  static float DbToLinear(float db);
  /// Silence (0 or less) maps to −80 dB.
  static float LinearToDb(float linear);

 private:
  std::array<AudioMixerGroup, GroupCount> groups_;
};

/// How placed sounds spread: a source at the screen's edge is panned `panWidth` (0…1) of the
/// way to that side; beyond the screen it fades linearly to silence over `rolloff` world units.
struct AudioPlacement {
  float panWidth = 0.8f;
  float rolloff = 40.f;
};

/// The global listener volume (0…1): sound on/off; and how placed sounds spread.
struct AudioListener {
  static float Volume() { return volume_; }
  static void SetVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

  static inline AudioPlacement placement;

 private:
  static inline float volume_ = 1;
};

}  // namespace vt
