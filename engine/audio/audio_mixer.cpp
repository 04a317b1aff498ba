/*
 * Keeps the level of each group as three separate parts, the exposed parameter, a temporary duck
 * and the player's setting, so that changing one leaves the others alone. GroupGain combines them
 * on demand, and AdvanceDucks must be called regularly for a duck to end.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {
constexpr float kSilentDb = -80.f;
}

AudioMixer::AudioMixer() {
  groups_[Music] = {"Music", "MusicVolume", 0};
  groups_[Effects] = {"Effects", "EffectsVolume", 0};
  groups_[Engine] = {"Engine", "EngineVolume", 0};
  groups_[UI] = {"UI", "", 0};
  groups_[Effects].placed = groups_[Engine].placed = true;
}

AudioMixer& AudioMixer::Main() {
  static AudioMixer mixer;
  return mixer;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) {
  for (auto& g : groups_)
    if (g.name == name) return &g;
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
  if (parameter.empty()) return false;
  for (auto& g : groups_) {
    if (g.volumeParameter != parameter) continue;
    g.volumeDb = db;
    return true;
  }
  return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
  if (parameter.empty()) return false;
  for (auto& g : groups_) {
    if (g.volumeParameter != parameter) continue;
    db = g.volumeDb;
    return true;
  }
  return false;
}

void AudioMixer::SetPlayerVolume(GroupId id, float volume) {
  groups_[id].playerVolume = volume < 0 ? 0.f : (volume > 1 ? 1.f : volume);
}

float AudioMixer::GroupGain(const AudioMixerGroup* group) const {
  // Adding decibels multiplies gains: −6 and −6 give −12 dB, about 0.25, and a player volume of
  // 0.5 halves that to about 0.126.
  return group ? DbToLinear(group->volumeDb + group->duckDb) * group->playerVolume : 1.f;
}

void AudioMixer::ResetParameters() {
  // playerVolume is left out, so the player's setting survives a reset.
  for (auto& g : groups_) g.volumeDb = g.duckDb = g.duckHold = 0;
}

void AudioMixer::Duck(GroupId id, float db, float holdSeconds, float releaseDbPerSecond) {
  AudioMixerGroup& g = groups_[id];
  if (db > 0) db = 0;
  // A shallower duck changes neither the depth nor the release rate, but may still lengthen the
  // hold below.
  if (db <= g.duckDb) {
    g.duckDb = db;
    g.duckRelease = releaseDbPerSecond;
  }
  g.duckHold = std::max(g.duckHold, holdSeconds);
}

void AudioMixer::AdvanceDucks(float seconds) {
  for (auto& g : groups_) {
    if (g.duckDb >= 0) continue;
    if (g.duckHold > 0) {
      g.duckHold -= seconds;
      continue;
    }
    // From −12 dB at 24 dB per second, 0.25 s brings the group to −6. A release of 0 or less ends
    // the duck at once.
    g.duckDb = g.duckRelease > 0 ? std::min(0.f, g.duckDb + g.duckRelease * seconds) : 0.f;
  }
}

float AudioMixer::DbToLinear(float db) {
  // Without this cut, −80 dB would still give a gain of 0.0001 instead of true silence.
  if (db <= kSilentDb) return 0.f;
  return std::pow(10.f, db / 20.f);
}

float AudioMixer::LinearToDb(float linear) {
  if (linear <= 0.f) return kSilentDb;
  float db = 20.f * std::log10(linear);
  return db < kSilentDb ? kSilentDb : db;
}

}  // namespace vt
