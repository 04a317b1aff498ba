#pragma once
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace vt {

class AudioSource;
class AudioMap;

/// A music player and its fade.
struct MusicSource {
  Ref<AudioSource> source;
  float volume = 0;  // the source's authored (full) volume
  RoutineHandle fadeRoutine;
  bool Fading() const;
};

/// The one music player: a menu track and a game track that cross-fade, the boss track and
/// the boss victory sting. Its node carries two sources, the menu one first.
class MusicManager : public Component {
 public:
  using MusicSource = vt::MusicSource;

  static inline MusicManager* instance = nullptr;
  static inline MusicSource menuSource;
  static inline MusicSource gameSource;

  AudioClipPtr gameMusic, bossMusic, bossEndMusic;
  MusicSource* targetSource = nullptr;
  float targetFromVolume = 0, targetToVolume = 0;

  /// A music manager node (not destroyed with scenes it is not under) with its two sources
  /// and clips from the map's "menu", "game", "boss" and "bossEnd" music.
  static MusicManager* Create(const AudioMap& map, Node* parent = nullptr);

  static void CrossFadeToMenu(float seconds, bool stop);
  static void CrossFadeToGame(float seconds, bool stop);
  static void SetToBossMusic();
  static void SetToBossEndMusic();
  static Routine StartBossEndMusicRoutine();
  static void FadeIn(MusicSource& source, float seconds);
  static void FadeOut(MusicSource& source, float seconds, bool stop);
  static void Play(MusicSource& source);
  static void Stop(MusicSource& source);

  void OnEnable() override;
  void OnDestroy() override;

 private:
  static void StartFade(MusicSource& source, float from, float to, float seconds, bool stop);
  Routine FadeRoutine(MusicSource* source, float from, float to, float seconds, bool stop);
  Routine BossEndMusic();
};

}  // namespace vt
