#pragma once
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/math/vec3.h"

namespace vt {

class AudioSource;
class Node;
struct AudioMixerGroup;

/// The table of named sound sets and the mixer groups they play through. Loaded once from
/// assets/audio (audiomap.json names the sets; the clips are synthesised from clips/*.json).
class AudioMap {
 public:
  /// One clip of a set with its level.
  struct AudioClipWithVolume {
    AudioClipPtr audioClip;
    float volume = 1;
    bool loopingSound = false;
  };

  /// Every sound name the game plays, in declaration order; each is a set of the map.
  static const std::array<std::string_view, 69> kSoundNames;

  /// The map in use for the application's life (null until one is loaded or set).
  static inline std::shared_ptr<AudioMap> instance;
  /// Where one-shot sounds live while a match runs (the match sets and clears it), so they go
  /// away with the match scene.
  static inline Ref<Node> matchNode;

  AudioMixerGroup* effectsMixerGroup = nullptr;
  AudioMixerGroup* engineMixerGroup = nullptr;
  AudioMixerGroup* uiMixerGroup = nullptr;

  /// Reads audiomap.json in `folder` and has its clips synthesised on the synthesiser's worker
  /// thread: the map is usable at once, each clip sounds once it is rendered (a one-shot
  /// played before then is skipped, a loop starts when its clip is ready). Sets that name a
  /// missing clip are logged and keep only the clips that exist.
  static std::shared_ptr<AudioMap> Load(const std::filesystem::path& folder);
  /// Load(Paths::Assets() / "audio"), made the instance; rendered clips are kept in the data
  /// folder's "soundcache", so a later start reads them instead of synthesising.
  static AudioMap& LoadInstance();

  /// A clip drawn uniformly from the set of that exact name; null when there is none.
  const AudioClipWithVolume* Get(std::string_view name) const;
  const std::vector<AudioClipWithVolume>* GetSet(std::string_view name) const;
  bool Has(std::string_view name) const { return GetSet(name) != nullptr; }
  /// Every set's name.
  std::vector<std::string> SetNames() const;
  /// The loudness group a set is levelled in ("effects", "ui", "engine"; music roles are
  /// "music"): audiomap.json's "groups" list the sets of each, the rest are effects.
  std::string_view GroupOf(std::string_view setName) const;
  /// A group's loudness target (dBFS of a clip's active RMS at its set volume), if it has one.
  /// The synthesiser renders every clip at the loudest target of the groups that play it;
  /// set volumes trim from there.
  std::optional<float> LoudnessTarget(std::string_view group) const;
  /// How many sounds of a set may play at once (audiomap.json "voices": a "default" and
  /// per-set caps); PlayClipAt plays nothing while a set is at its cap, so a minigun and ten
  /// explosions cannot drown the rest.
  int VoiceCap(std::string_view setName) const;
  /// A music clip by role ("menu", "game", "boss", "bossEnd").
  const AudioClipWithVolume* Music(std::string_view role) const;
  /// Every synthesised clip by its record name (for rendering them to files; a clip's
  /// samples may still be pending: Samples() waits for them).
  const std::map<std::string, AudioClipPtr>& Clips() const { return clips_; }
  void AddSet(std::string name, std::vector<AudioClipWithVolume> clips);

  /// Plays the sound of that name at a position; the returned source is valid this frame
  /// (keep a Ref to it); null when the name has no set or no map is loaded.
  static AudioSource* PlayClipAt(std::string_view name, Vec3 position, AudioMixerGroup* group, float delay = 0);
  static AudioSource* PlayClipAt(const AudioMap& map, std::string_view name, Vec3 position, AudioMixerGroup* group,
                                 float delay = 0);
  static AudioSource* PlayClipAt(const AudioClipWithVolume* clip, Vec3 position, AudioMixerGroup* group,
                                 float delay = 0);
  static AudioSource* PlayClipAt(const std::vector<AudioClipWithVolume>& clips, Vec3 position,
                                 AudioMixerGroup* group, float delay = 0);
  /// Puts the clip on an existing source with its volume and looping, and starts it.
  static void PlayClip(const AudioClipWithVolume& clip, AudioSource& source);

  /// The instance's groups, or null without an instance (sources then play ungrouped).
  static AudioMixerGroup* Effects();
  static AudioMixerGroup* EngineGroup();
  static AudioMixerGroup* UI();

 private:
  // The sounds of one set that are playing, and what playing one more does.
  struct SetVoices {
    int cap = 0;
    bool ducksMusic = false;
    std::vector<Ref<AudioSource>> playing;
    bool Admit();
  };
  void ReadGroups(const nlohmann::json& map);
  void ReadVoices(const nlohmann::json& map);
  void IndexVoices(const std::string& setName);
  SetVoices* VoicesOf(const AudioClipWithVolume* entry);
  void Played(const AudioClipWithVolume* entry, AudioSource* source);

  std::map<std::string, std::vector<AudioClipWithVolume>, std::less<>> sets_;
  std::map<std::string, std::string, std::less<>> setGroups_;
  std::map<std::string, float, std::less<>> loudness_;
  int defaultVoiceCap_ = 4;
  std::map<std::string, int, std::less<>> voiceCaps_;
  std::map<std::string, SetVoices, std::less<>> voices_;
  std::map<const AudioClipWithVolume*, SetVoices*> voicesOfEntry_;
  std::vector<std::string> ducking_;  // sets that duck the music
  float duckDb_ = -6, duckHold_ = 0.3f, duckRelease_ = 10;
  std::map<std::string, AudioClipWithVolume, std::less<>> music_;
  std::map<std::string, AudioClipPtr> clips_;
};

}  // namespace vt
