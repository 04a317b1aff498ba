/*
 * Cross-fades a menu track and a game track on two looping sources, and swaps the game source's
 * clip for the boss tracks. Create adds the sources and clips; OnEnable takes the sources into the
 * static menuSource and gameSource slots, remembers their full volumes and silences them. The
 * static calls work on those slots but need the live instance to run their coroutines, so without
 * one the fades and boss tracks do nothing. Each slot holds the handle of its own fade, while the
 * targetSource fields describe the fade that began last.
 */
#include "game/audio/music_manager.h"

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/audio/audio_map.h"

namespace vt {

bool MusicSource::Fading() const {
  return MusicManager::instance && fadeRoutine.Valid() && MusicManager::instance->IsRoutineRunning(fadeRoutine);
}

MusicManager* MusicManager::Create(const AudioMap& map, Node* parent) {
  Node* node = Node::Create("MusicManager", parent);
  auto addSource = [&](const char* role) {
    auto* s = node->AddComponent<AudioSource>();
    if (const auto* m = map.Music(role)) {
      s->clip = m->audioClip;
      s->volume = m->volume;
    }
    s->loop = true;
    s->outputGroup = AudioMixer::Main().FindGroup("Music");
    return s;
  };
  // The menu source must be added before the game one, because OnEnable tells them apart only by
  // their order.
  addSource("menu");
  AudioSource* game = addSource("game");
  auto* mm = node->AddComponent<MusicManager>();
  mm->gameMusic = game->clip;
  if (const auto* m = map.Music("boss")) mm->bossMusic = m->audioClip;
  if (const auto* m = map.Music("bossEnd")) mm->bossEndMusic = m->audioClip;
  return mm;
}

void MusicManager::OnEnable() {
  // A second manager removes its own node and leaves the slots alone; the matching test in
  // OnDestroy keeps its removal from clearing the first one's state.
  if (instance && instance != this) {
    Destroy(GetNode());
    return;
  }
  instance = this;
  auto sources = GetNode()->GetComponentsInChildren<AudioSource>(true);
  MusicSource* slots[2] = {&menuSource, &gameSource};
  for (size_t i = 0; i < 2; ++i) {
    *slots[i] = MusicSource{};
    if (i >= sources.size()) continue;
    slots[i]->source = sources[i];
    slots[i]->volume = sources[i]->volume;
    sources[i]->volume = 0;
    sources[i]->Stop();
  }
}

void MusicManager::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  menuSource = MusicSource{};
  gameSource = MusicSource{};
}

void MusicManager::CrossFadeToMenu(float seconds, bool stop) {
  FadeOut(gameSource, seconds, stop);
  FadeIn(menuSource, seconds);
}

void MusicManager::CrossFadeToGame(float seconds, bool stop) {
  // Boss music may have replaced the clip on this source, so the game track is put back before
  // FadeIn plays it.
  if (instance && gameSource.source) gameSource.source->clip = instance->gameMusic;
  FadeOut(menuSource, seconds, stop);
  FadeIn(gameSource, seconds);
}

void MusicManager::SetToBossMusic() {
  if (!instance || !gameSource.source) return;
  AudioSource& s = *gameSource.source;
  s.clip = instance->bossMusic;
  s.loop = true;
  s.Play();
}

void MusicManager::SetToBossEndMusic() {
  if (instance) instance->StartRoutine(instance->BossEndMusic());
}

// Hands the routine to the caller to run and wait on, whereas SetToBossEndMusic runs it on the
// manager.
Routine MusicManager::StartBossEndMusicRoutine() {
  if (!instance) return {};
  return instance->BossEndMusic();
}

Routine MusicManager::BossEndMusic() {
  if (!gameSource.source) co_return;
  AudioSource* s = gameSource.source.Get();
  s->clip = bossEndMusic;
  s->loop = false;
  s->Play();
  co_await Wait::SecondsRealtime(bossEndMusic ? bossEndMusic->Length() : 0.f);
  // The source may have gone during the wait, so the reference is tested and fetched again before
  // the game track returns.
  if (!gameSource.source) co_return;
  s = gameSource.source.Get();
  s->clip = gameMusic;
  s->loop = true;
  s->Play();
}

void MusicManager::FadeIn(MusicSource& source, float seconds) {
  if (!instance || !source.source) return;
  if (source.Fading()) {
    // The interrupted fade leaves its source at the fade's end volume.
    if (instance->targetSource && instance->targetSource->source)
      instance->targetSource->source->volume = instance->targetToVolume;
    instance->StopRoutine(source.fadeRoutine);
  }
  source.source->Play();
  StartFade(source, 0, source.volume, seconds, false);
}

void MusicManager::FadeOut(MusicSource& source, float seconds, bool stop) {
  if (!instance || !source.source) return;
  if (source.Fading()) {
    if (instance->targetSource && instance->targetSource->source)
      instance->targetSource->source->volume = instance->targetFromVolume;
    instance->StopRoutine(source.fadeRoutine);
  }
  StartFade(source, source.volume, 0, seconds, stop);
}

void MusicManager::StartFade(MusicSource& source, float from, float to, float seconds, bool stop) {
  source.fadeRoutine = instance->StartRoutine(instance->FadeRoutine(&source, from, to, seconds, stop));
}

Routine MusicManager::FadeRoutine(MusicSource* source, float from, float to, float seconds, bool stop) {
  targetSource = source;
  targetFromVolume = from;
  targetToVolume = to;
  float elapsed = 0;
  // Volume is written at the end of a frame, starting at `from`. A 1 s fade from 0 to 0.8 at 0.25
  // s a frame gives 0, 0.2, 0.4, 0.6 and then exactly 0.8; with zero seconds the first pass goes
  // straight to `to`.
  while (true) {
    co_await Wait::ForEndOfFrame();
    if (!source->source) co_return;
    if (elapsed >= seconds) break;
    source->source->volume = Mathf::Lerp(from, to, seconds > 0 ? elapsed / seconds : 1.f);
    elapsed += Time::unscaledDeltaTime;
  }
  source->source->volume = to;
  if (stop) source->source->Stop();
  source->fadeRoutine = {};
}

void MusicManager::Play(MusicSource& source) {
  if (source.source) source.source->Play();
}

void MusicManager::Stop(MusicSource& source) {
  if (source.source) source.source->Stop();
}

}  // namespace vt
