/*
 * Loads the sound map from JSON, has its clips synthesised, and plays them by name. Load first
 * reads the loudness groups, then requests the clips rendered to suit their use, builds the sets
 * and music roles from them, and finally links each set entry to its voice limit. PlayClipAt picks
 * a variant, asks the set's SetVoices for room, creates a node with an AudioSource and registers
 * it through Played, which may also duck the music. The static calls work on the shared instance,
 * and return null without one when asked for a sound by name.
 */
#include "game/audio/audio_map.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth_worker.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/platform/paths.h"

namespace vt {

// The count is part of the type: adding a name means raising it here and in the declaration, while
// too high a count would leave empty names at the end.
const std::array<std::string_view, 69> AudioMap::kSoundNames = {
    "tankShellHitsGround", "tankPartHitsAnything", "tankHit", "tankGunReloaded", "tankBurning",
    "tankDestroyed", "tankExplodes", "tankIgnition", "playerTankFiring", "playerTankMissileFiring",
    "playerEngineIdle", "smallTankFiring", "tigerTankFiring", "stuartTankFiring", "mortarTankFiring",
    "missileTankFiring", "machineGunTankFiring", "machineGunMiss", "copterAiming", "copterFiring",
    "copterFiringEnd", "minigunFiringStart", "minigunFiring", "minigunFiringEnd", "flamerFiring",
    "lightningFiring", "projectileSwoosh", "promotion", "scoreroll", "coinroll",
    "buttonPress", "purchase", "upgradeTank", "ownTankDestroyed", "death",
    "flyingDeath", "bodyThud", "logoHit", "revive", "allUpgraded",
    "countdown", "levelUnlock", "levelStart", "laserAim", "laserShoot",
    "upgradeBooster", "mineSpawn", "mineExplode", "mineBeep", "mammothFiring",
    "forceFieldAppear", "forceFieldAbsorbBig", "gemCollect", "chestShake", "chestWindup",
    "chestOpen", "chestOpenChime", "cardReveal", "starCollect", "starCollected",
    "coinDeparture", "tankLevelUp", "progressBarTick", "gemroll", "newTankReveal",
    "spiderShoot", "spiderWalk", "vipDoubleRoll", "vipDoubleSplash"};

namespace {

// An unknown clip name gives an entry with no audioClip and a warning. Callers test for that and
// drop the entry, so one bad name does not spoil the rest of a set.
AudioMap::AudioClipWithVolume ReadEntry(const nlohmann::json& j, const std::map<std::string, AudioClipPtr>& clips,
                                        const std::string& where) {
  AudioMap::AudioClipWithVolume e;
  std::string name = j.value("clip", std::string());
  if (auto it = clips.find(name); it != clips.end()) e.audioClip = it->second;
  else Log::Warn("audio map: {} names clip \"{}\", which is not synthesised", where, name);
  e.volume = j.value("volume", 1.f);
  e.loopingSound = j.value("loopingSound", false);
  return e;
}

// Every record of the clip files in a folder (a file holds one record, an array of them, or
// {"sounds": [...], "loops": [...]}), files in name order.
std::vector<nlohmann::json> ReadRecords(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With an error code passed in, a missing folder yields no records instead of an exception.
  for (auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory iteration has no defined order; sorting keeps the order of requests the same on
  // every machine.
  std::sort(files.begin(), files.end());
  std::vector<nlohmann::json> records;
  for (auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    // The last argument turns exceptions off, so a broken file comes back as discarded, is logged
    // and skipped, and the other files still load.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
      Log::Error("audio map: {} is not JSON", f.string());
      continue;
    }
    if (j.is_array()) {
      for (auto& r : j) records.push_back(std::move(r));
    } else if (j.is_object() && (j.contains("sounds") || j.contains("loops"))) {
      for (const char* key : {"sounds", "loops"})
        if (auto it = j.find(key); it != j.end() && it->is_array())
          for (auto& r : *it) records.push_back(std::move(r));
    } else {
      records.push_back(std::move(j));
    }
  }
  return records;
}

std::string RecordName(const nlohmann::json& r) {
  // Returns an empty string for a record that is not an object or has no text name, so callers
  // need no checks of their own.
  return r.is_object() && r.contains("name") && r["name"].is_string() ? r["name"].get<std::string>() : "";
}

// Every music role loops but the boss victory sting, which plays once.
bool MusicLoops(std::string_view role) { return role != "bossEnd"; }

// How the map plays each clip, which the synthesiser renders in: looped (seamless) or not,
// and levelled to the loudness of the loudest group that plays it.
struct ClipUse {
  // Can be true together with once, when one set loops the clip and another plays it through.
  bool loop = false;
  bool once = false;  // played through once somewhere
  bool levelled = false;
  // Means nothing until levelled is set; the first target then replaces it.
  float loudness = -80;
};

// Walks all the sets and music roles and merges the needs of every entry that names the same clip,
// because a clip is rendered once however many places play it.
std::map<std::string, ClipUse> ClipUses(const nlohmann::json& map, const AudioMap& audio) {
  std::map<std::string, ClipUse> uses;
  auto use = [&](const nlohmann::json& entry, std::string_view group, bool loop) {
    if (!entry.is_object()) return;
    ClipUse& u = uses[entry.value("clip", std::string())];
    u.loop = u.loop || loop;
    u.once = u.once || !loop;
    if (auto target = audio.LoudnessTarget(group)) {
      // The first target is taken as it is and later ones can only raise it: a clip used by groups
      // with targets of -18 and -12 is rendered for -12. Groups without a target leave the clip's
      // loudness alone.
      u.loudness = u.levelled ? std::max(u.loudness, *target) : *target;
      u.levelled = true;
    }
  };
  if (auto sets = map.find("sets"); sets != map.end() && sets->is_object())
    for (auto& [name, list] : sets->items())
      if (list.is_array())
        for (auto& e : list) use(e, audio.GroupOf(name), e.is_object() && e.value("loopingSound", false));
  if (auto music = map.find("music"); music != map.end() && music->is_object())
    for (auto& [role, e] : music->items()) use(e, "music", MusicLoops(role));
  return uses;
}

// Asks the synthesiser's worker for every clip; they arrive pending and sound once rendered.
// The menu music goes first: it is the first thing a player hears.
std::map<std::string, AudioClipPtr> RequestClips(std::vector<nlohmann::json> records, const nlohmann::json& map,
                                                 const AudioMap& audio) {
  std::string first;
  if (auto m = map.find("music"); m != map.end() && m->is_object())
    if (auto menu = m->find("menu"); menu != m->end() && menu->is_object()) first = menu->value("clip", std::string());
  // Stable, so only the menu music moves to the front and the other records keep their file order.
  // With no menu clip named, nothing moves.
  std::stable_partition(records.begin(), records.end(),
                        [&](const nlohmann::json& r) { return !first.empty() && RecordName(r) == first; });
  const auto uses = ClipUses(map, audio);
  std::map<std::string, AudioClipPtr> clips;
  for (auto& r : records) {
    // Adjusts the record before it is sent, since the worker sees only the dumped text. A record
    // that no entry uses is requested as it stands.
    if (auto it = uses.find(RecordName(r)); it != uses.end() && r.is_object()) {
      // A clip that is looped anywhere is rendered to loop, even if another set plays it once.
      if (it->second.loop && !r.contains("tempo")) r["loop"] = true;
      // A music record wraps its tails unless only ever played once (the victory sting).
      if (r.contains("tempo") && it->second.once && !it->second.loop) r["loop"] = false;
      // A loudness written in the record itself takes precedence over the one worked out from the
      // groups.
      if (it->second.levelled && !r.contains("loudness")) r["loudness"] = it->second.loudness;
    }
    // Filed under the clip's own name, which is what ReadEntry looks up. A record that yields no
    // clip is left out, and a repeated name replaces the earlier clip.
    if (AudioClipPtr clip = SynthWorker::Shared().Request(r.dump())) clips[clip->Name()] = std::move(clip);
  }
  return clips;
}

}  // namespace

// Never returns null: when the map file cannot be read or parsed, the result has its mixer groups
// but no sounds, and lookups simply find nothing.
std::shared_ptr<AudioMap> AudioMap::Load(const std::filesystem::path& folder) {
  auto map = std::make_shared<AudioMap>();
  AudioMixer& mixer = AudioMixer::Main();
  map->effectsMixerGroup = &mixer.Group(AudioMixer::Effects);
  map->engineMixerGroup = &mixer.Group(AudioMixer::Engine);
  map->uiMixerGroup = &mixer.Group(AudioMixer::UI);

  std::ifstream in(folder / "audiomap.json");
  if (!in) {
    Log::Error("audio map: cannot read {}", (folder / "audiomap.json").string());
    return map;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("audio map: {} is not a JSON object", (folder / "audiomap.json").string());
    return map;
  }
  // Must precede RequestClips, which asks the map for each set's group and loudness target.
  map->ReadGroups(j);
  map->clips_ = RequestClips(ReadRecords(folder / j.value("clips", std::string("clips"))), j, *map);
  if (auto sets = j.find("sets"); sets != j.end() && sets->is_object()) {
    for (auto& [name, list] : sets->items()) {
      std::vector<AudioClipWithVolume> entries;
      for (auto& e : list) {
        auto entry = ReadEntry(e, map->clips_, name);
        if (entry.audioClip) entries.push_back(std::move(entry));
      }
      // A set whose entries were all dropped is not stored, so GetSet gives null for it and never
      // an empty list from the file.
      if (!entries.empty()) map->sets_[name] = std::move(entries);
    }
  }
  if (auto music = j.find("music"); music != j.end() && music->is_object()) {
    for (auto& [role, e] : music->items()) {
      auto entry = ReadEntry(e, map->clips_, role);
      // The role alone decides whether music loops; a loopingSound value in the file is
      // overridden.
      entry.loopingSound = MusicLoops(role);
      if (entry.audioClip) map->music_[role] = std::move(entry);
    }
  }
  // The limits and the ducking list have to be known before IndexVoices copies them into each set.
  // Indexing also waits until the sets are complete, because it records the addresses of their
  // entries.
  map->ReadVoices(j);
  for (auto& [name, set] : map->sets_) map->IndexVoices(name);
  return map;
}

void AudioMap::ReadVoices(const nlohmann::json& j) {
  if (auto v = j.find("voices"); v != j.end() && v->is_object())
    for (auto& [name, cap] : v->items())
      if (cap.is_number_integer()) {
        // Limits below 1 are raised to 1, so 0 in the file cannot silence a set. Values that are
        // not whole numbers are ignored.
        if (name == "default") defaultVoiceCap_ = std::max(1, cap.get<int>());
        else voiceCaps_[name] = std::max(1, cap.get<int>());
      }
  if (auto d = j.find("ducking"); d != j.end() && d->is_object()) {
    // The current value serves as the default, so a field left out of the file keeps its built-in
    // setting.
    duckDb_ = d->value("db", duckDb_);
    duckHold_ = d->value("hold", duckHold_);
    duckRelease_ = d->value("release", duckRelease_);
    if (auto sets = d->find("sets"); sets != d->end() && sets->is_array())
      for (auto& name : *sets)
        if (name.is_string()) ducking_.push_back(name.get<std::string>());
  }
  if (auto p = j.find("placement"); p != j.end() && p->is_object()) {
    // Written to the listener's static placement and not to this map, so it affects all positioned
    // sounds, and the map loaded last decides.
    AudioListener::placement.panWidth = p->value("panWidth", AudioListener::placement.panWidth);
    AudioListener::placement.rolloff = p->value("rolloff", AudioListener::placement.rolloff);
  }
}

int AudioMap::VoiceCap(std::string_view setName) const {
  auto it = voiceCaps_.find(setName);
  return it == voiceCaps_.end() ? defaultVoiceCap_ : it->second;
}

// Copies the cap and the ducking flag, so a later change to either takes effect only after
// indexing again. Entries are known by address, so a set's vector must not be resized or replaced
// without a new call.
void AudioMap::IndexVoices(const std::string& setName) {
  auto set = sets_.find(setName);
  if (set == sets_.end()) return;
  SetVoices& v = voices_[setName];
  v.cap = VoiceCap(setName);
  v.ducksMusic = std::find(ducking_.begin(), ducking_.end(), setName) != ducking_.end();
  v.playing.reserve(static_cast<size_t>(v.cap));  // nothing allocated as sounds come and go
  for (auto& entry : set->second) voicesOfEntry_[&entry] = &v;
}

// Null means that the entry belongs to no indexed set, as with music or a list supplied by the
// caller. Such sounds have no voice limit and do not duck the music.
AudioMap::SetVoices* AudioMap::VoicesOf(const AudioClipWithVolume* entry) {
  auto it = voicesOfEntry_.find(entry);
  return it == voicesOfEntry_.end() ? nullptr : it->second;
}

// Drops sources that are gone or have stopped, then compares what is left with the cap. With a cap
// of 3 and three sounds playing, a fourth is refused; once one has ended, two remain and the next
// is let in. It only answers the question, and Played adds the new source.
bool AudioMap::SetVoices::Admit() {
  std::erase_if(playing, [](const Ref<AudioSource>& s) { return !s || !s->IsPlaying(); });
  return static_cast<int>(playing.size()) < cap;
}

void AudioMap::Played(const AudioClipWithVolume* entry, AudioSource* source) {
  SetVoices* v = VoicesOf(entry);
  if (!v) return;
  v->playing.emplace_back(source);
  // Only a blast that is heard (on or near the screen) makes room for itself.
  if (v->ducksMusic && source->EffectiveVolume() >= 0.3f * source->volume)
    AudioMixer::Main().Duck(AudioMixer::Music, duckDb_, duckHold_, duckRelease_);
}

// A group may omit either part: without a loudness its clips are not levelled for it. A set listed
// in several groups belongs to the one read last.
void AudioMap::ReadGroups(const nlohmann::json& j) {
  auto groups = j.find("groups");
  if (groups == j.end() || !groups->is_object()) return;
  for (auto& [group, g] : groups->items()) {
    if (!g.is_object()) continue;
    if (auto l = g.find("loudness"); l != g.end() && l->is_number()) loudness_[group] = l->get<float>();
    if (auto sets = g.find("sets"); sets != g.end() && sets->is_array())
      for (auto& name : *sets)
        if (name.is_string()) setGroups_[name.get<std::string>()] = group;
  }
}

// Sets that no group lists count as "effects". The returned view may point into setGroups_, so it
// must not be kept beyond a change to that map.
std::string_view AudioMap::GroupOf(std::string_view setName) const {
  auto it = setGroups_.find(setName);
  return it == setGroups_.end() ? std::string_view("effects") : std::string_view(it->second);
}

// An empty result means that no target is set, which is different from a target of 0.
std::optional<float> AudioMap::LoudnessTarget(std::string_view group) const {
  auto it = loudness_.find(group);
  if (it == loudness_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> AudioMap::SetNames() const {
  std::vector<std::string> names;
  for (auto& [name, set] : sets_) names.push_back(name);
  return names;
}

// The cache folder is set before Load, whose requests go to the same worker, and pruning waits
// until all clips of the map have been requested. A second call replaces the instance, so pointers
// to entries of the old map should not be kept.
AudioMap& AudioMap::LoadInstance() {
  SynthWorker::Shared().SetCacheFolder(Paths::Persistent() / "soundcache");
  instance = Load(Paths::Assets() / "audio");
  SynthWorker::Shared().PruneCache();
  return *instance;
}

const std::vector<AudioMap::AudioClipWithVolume>* AudioMap::GetSet(std::string_view name) const {
  auto it = sets_.find(name);
  return it == sets_.end() ? nullptr : &it->second;
}

// Picks a variant at random on each call, so two calls with one name may differ. The pointer leads
// into the set and is invalid once AddSet replaces it.
const AudioMap::AudioClipWithVolume* AudioMap::Get(std::string_view name) const {
  const auto* set = GetSet(name);
  if (!set || set->empty()) return nullptr;
  return &(*set)[static_cast<size_t>(Random::Range(0, static_cast<int>(set->size())))];
}

const AudioMap::AudioClipWithVolume* AudioMap::Music(std::string_view role) const {
  auto it = music_.find(role);
  return it == music_.end() ? nullptr : &it->second;
}

void AudioMap::AddSet(std::string name, std::vector<AudioClipWithVolume> clips) {
  if (auto old = sets_.find(name); old != sets_.end())
    for (auto& entry : old->second) voicesOfEntry_.erase(&entry);
  sets_[name] = std::move(clips);
  IndexVoices(name);
}

AudioSource* AudioMap::PlayClipAt(std::string_view name, Vec3 position, AudioMixerGroup* group, float delay) {
  if (!instance) return nullptr;
  return PlayClipAt(*instance, name, position, group, delay);
}

// The entry comes from the given map, but voice limits and ducking are still looked up in the
// shared instance; entries unknown to it play without a limit.
AudioSource* AudioMap::PlayClipAt(const AudioMap& map, std::string_view name, Vec3 position, AudioMixerGroup* group,
                                  float delay) {
  return PlayClipAt(map.Get(name), position, group, delay);
}

AudioSource* AudioMap::PlayClipAt(const std::vector<AudioClipWithVolume>& clips, Vec3 position,
                                  AudioMixerGroup* group, float delay) {
  if (clips.empty()) return nullptr;
  return PlayClipAt(&clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))], position, group,
                    delay);
}

// Every other overload ends here. Null is a normal result, for a missing clip or a full set, so
// callers must check it. A one-shot's source is destroyed when its time is up; a looping one is
// left for the caller to end.
AudioSource* AudioMap::PlayClipAt(const AudioClipWithVolume* clip, Vec3 position, AudioMixerGroup* group,
                                  float delay) {
  if (!clip || !clip->audioClip) return nullptr;
  // Asked before the node is created, so a refused sound leaves nothing behind.
  if (instance)
    if (SetVoices* voices = instance->VoicesOf(clip); voices && !voices->Admit()) return nullptr;
  Node* node = Node::Create(clip->audioClip->Name(), matchNode ? matchNode.Get() : nullptr);
  node->SetPosition(position);
  auto* source = node->AddComponent<AudioSource>();
  source->clip = clip->audioClip;
  source->loop = clip->loopingSound;
  source->volume = clip->volume;
  source->outputGroup = group;
  if (delay > 0) source->PlayDelayed(delay);
  else source->Play();
  // Registered after volume, position and group are set, because the ducking test in Played reads
  // the source's effective volume.
  if (instance) instance->Played(clip, source);
  // A delayed sound lives its delay longer, so its tail is not cut off.
  if (!clip->loopingSound) Destroy(node, clip->audioClip->Length() + std::max(0.f, delay));
  return source;
}

// Reuses a source that the caller owns. It skips the voice limit and the ducking and leaves the
// output group and the node's lifetime alone.
void AudioMap::PlayClip(const AudioClipWithVolume& clip, AudioSource& source) {
  source.clip = clip.audioClip;
  source.volume = clip.volume;
  source.loop = clip.loopingSound;
  source.Play();
}

// Null until a map is loaded, as with the next two, so callers can pass the result straight to
// PlayClipAt, which by name does nothing without an instance.
AudioMixerGroup* AudioMap::Effects() { return instance ? instance->effectsMixerGroup : nullptr; }
AudioMixerGroup* AudioMap::EngineGroup() { return instance ? instance->engineMixerGroup : nullptr; }
AudioMixerGroup* AudioMap::UI() { return instance ? instance->uiMixerGroup : nullptr; }

}  // namespace vt
