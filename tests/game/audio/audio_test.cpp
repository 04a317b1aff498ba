/*
 * Checks the game's sound map, the fades of the mixer levels and the music cross-fades against the
 * shipped audio assets, with a headless driver moving time on. Each test gets a fresh application,
 * audio system, mixer state and emptied settings folder, while the synthesised map is shared by
 * the whole process. The earlier tests measure clips as plain sample data. The later ones start a
 * sound or a fade, run the driver, and then look at nodes, voices and levels, which change only as
 * frames pass. Map, mixer, listener volume and music manager are reached through statics, so the
 * fixture has to set or reset them around each test.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/paths.h"
#include "game/audio/audio_manager.h"
#include "game/audio/audio_map.h"
#include "game/audio/music_manager.h"
#include "game/data/variables.h"

namespace vt {
namespace {

/// The game's sound map, synthesised once for the whole suite.
std::shared_ptr<AudioMap> SharedMap() {
  // Built on the first call and kept until the process ends, so raw pointers into the map stay
  // valid for a whole test.
  static std::shared_ptr<AudioMap> map = AudioMap::Load(Paths::Assets() / "audio");
  return map;
}

class AudioTest : public ::testing::Test {
 protected:
  // Must stay declared before the driver, which is constructed from a reference to it.
  Application app;
  AudioSystem audio;
  // A step is 1/60 s, so half a second is about 30 frames; the waits below add a margin because
  // time moves in whole frames.
  HeadlessDriver driver{app, 1.f / 60.f};

  AudioTest() {
    Random::Seed(11);
    // One folder per process: ctest runs the cases side by side.
    auto dir = std::filesystem::temp_directory_path() / ("vt_audio_test_" + std::to_string(::getpid()));
    // Emptying the folder drops settings stored by an earlier test in the same process, such as
    // the sound-off flag. The new path has to be set before the reload, or the settings would be
    // read from the old place.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Paths::SetPersistent(dir);
    DeviceSettings::Reload();
    app.AddSystem(&audio);
    app.GetWorld().CreateScene("Test");
    // The mixer outlives the fixture, so levels left by a test that stopped half-way through a
    // fade would otherwise leak into the next one.
    AudioMixer::Main().ResetParameters();
    AudioMap::instance = SharedMap();
  }
  ~AudioTest() override {
    // The static reference points into this test's scene, and the listener volume is global too;
    // neither may carry over.
    AudioMap::matchNode.Reset();
    AudioListener::SetVolume(1);
  }
  static float Db(const char* parameter) {
    // A start value that matches none of the levels the tests expect, so a parameter that GetFloat
    // does not fill in shows up as a failure.
    float db = 123;
    AudioMixer::Main().GetFloat(parameter, db);
    return db;
  }
};

TEST_F(AudioTest, EverySoundNameHasAClipSet) {
  const AudioMap& map = *SharedMap();
  // The set collapses repeats, so 69 is the number of distinct names; adding or removing a sound
  // name means changing it.
  std::set<std::string_view> unique(AudioMap::kSoundNames.begin(), AudioMap::kSoundNames.end());
  EXPECT_EQ(unique.size(), 69u);
  for (auto name : AudioMap::kSoundNames) {
    const auto* set = map.GetSet(name);
    ASSERT_NE(set, nullptr) << name;
    ASSERT_FALSE(set->empty()) << name;
    for (const auto& c : *set) {
      EXPECT_NE(c.audioClip, nullptr) << name;
      EXPECT_GT(c.volume, 0) << name;
      EXPECT_LE(c.volume, 1) << name;
    }
  }
  for (auto role : {"menu", "game", "boss", "bossEnd"}) ASSERT_NE(map.Music(role), nullptr) << role;
  EXPECT_FALSE(map.Music("bossEnd")->loopingSound) << "the victory sting plays once";
  EXPECT_EQ(map.Get("noSuchSound"), nullptr);
  EXPECT_EQ(map.Get("TankHit"), nullptr) << "names match exactly";
  // The looping sets are the ones their owners stop themselves.
  for (auto name : {"playerEngineIdle", "flamerFiring", "lightningFiring", "minigunFiring", "tankBurning"})
    EXPECT_TRUE(map.Get(name)->loopingSound) << name;
  EXPECT_FALSE(map.Get("playerTankFiring")->loopingSound);
}

// A weapon naming a sound the map lacks is silent in play, with nothing to notice it by.
TEST_F(AudioTest, EveryWeaponSoundInTheContentHasAClipSet) {
  const AudioMap& map = *SharedMap();
  Variables v = Variables::LoadFromAssets();
  auto check = [&](const std::string& owner, const BulletDefinition& b) {
    // An empty name is accepted and skipped, since a bullet need not have all three sounds. A
    // failed lookup does not end the test, so one run lists every missing name with its owner.
    for (const std::string* name : {&b.shootAudioName, &b.shootStartAudioName, &b.shootEndAudioName})
      if (!name->empty()) {
        EXPECT_TRUE(map.Has(*name)) << owner << ": " << *name;
      }
  };
  for (const auto& t : v.tanks) check(t.name, t.bullet);
  for (const auto& e : v.enemies) check(e.name, e.bullet);
}

/// Every synthesised clip, written to build/sounds/<clip>.wav for listening, and measured:
/// not silent, not clipping, a sensible length.
TEST_F(AudioTest, EveryClipRendersAudiblyWithoutClipping) {
  const char* build = std::getenv("VT_BUILD_DIR");
  // Without VT_BUILD_DIR the folder is created under the current working directory.
  auto dir = std::filesystem::path(build ? build : ".") / "sounds";
  std::filesystem::create_directories(dir);
  const auto& clips = SharedMap()->Clips();
  EXPECT_GE(clips.size(), 70u);
  for (const auto& [name, clip] : clips) {
    ASSERT_NE(clip, nullptr) << name;
    // These are clip names, not music roles. They must last between 3 and 30 s, every other clip
    // between 0.03 and 3 s.
    bool music = name == "menuTheme" || name == "gameLoop" || name == "bossLoop" || name == "bossEnd";
    EXPECT_GT(clip->Length(), music ? 3.f : 0.03f) << name;
    EXPECT_LT(clip->Length(), music ? 30.f : 3.f) << name;
    EXPECT_LE(clip->Peak(), 1.f) << name;
    EXPECT_GT(clip->ActiveRms(), 0.03f) << name << " is too quiet to hear in a mix";
    EXPECT_GT(clip->Rms(), 0.01f) << name << " is nearly silent";
    ASSERT_TRUE(WriteWav(*clip, dir / (name + ".wav"))) << name;
  }
}

/// How far a clip jumps where it wraps: from its last sample to its first.
float SeamJump(const AudioClip& clip) {
  // Needs at least one sample, because front and back are undefined on an empty list; the caller
  // checks the size first.
  const auto& s = clip.Samples();
  return std::fabs(s.front() - s.back());
}

// Full scale 1 gives 0 dB and 0.5 about -6 dB. The floor of 1e-6 turns silence into -120 dB
// instead of minus infinity.
float Decibels(float linear) { return 20.f * std::log10(std::max(linear, 1e-6f)); }

// Every clip as the game plays it: loops that wrap without a click, one-shots that start
// and end at silence, nothing near clipping, and each group levelled to its target.
TEST_F(AudioTest, EveryClipOfTheMapLoopsOrEndsCleanlyAtItsGroupsLoudness) {
  const AudioMap& map = *SharedMap();
  struct Use {
    std::string set;
    // Points into the shared map and owns nothing, so the map must not change while the list is in
    // use.
    const AudioMap::AudioClipWithVolume* entry;
    std::string_view group;
  };
  std::vector<Use> uses;
  for (const auto& name : map.SetNames())
    for (const auto& e : *map.GetSet(name)) uses.push_back({name, &e, map.GroupOf(name)});
  for (auto role : {"menu", "game", "boss", "bossEnd"}) uses.push_back({role, map.Music(role), "music"});
  std::map<std::string_view, int> perGroup;
  // The table for people: build/sounds/levels.tsv.
  const char* build = std::getenv("VT_BUILD_DIR");
  auto dir = std::filesystem::path(build ? build : ".") / "sounds";
  std::filesystem::create_directories(dir);
  std::ofstream table(dir / "levels.tsv");
  table << "group\tset\tclip\tloop\tloudness_db\tpeak\tstart\tend\tseam_jump\n";
  for (const auto& [set, e, group] : uses) {
    const AudioClip& clip = *e->audioClip;
    const auto& s = clip.Samples();
    ASSERT_GT(s.size(), 2u) << set;
    const std::string what = set + " (" + clip.Name() + ")";
    // The row goes out before the clip is judged, so a clip that fails the checks below can still
    // be looked up in the table.
    table << group << '\t' << set << '\t' << clip.Name() << '\t' << e->loopingSound << '\t'
          << Decibels(clip.ActiveRms() * e->volume) << '\t' << clip.Peak() << '\t' << s.front() << '\t' << s.back() << '\t'
          << SeamJump(clip) << '\n';
    if (e->loopingSound) {
      // A loop may start and end away from zero as long as both ends meet: 0.30 to 0.31 jumps by
      // 0.01 and passes, though a one-shot with those ends would fail.
      EXPECT_LT(SeamJump(clip), 0.02f) << what << " clicks where it wraps";
    } else {
      EXPECT_LT(std::fabs(s.front()), 0.01f) << what << " starts mid-wave";
      EXPECT_LT(std::fabs(s.back()), 0.01f) << what << " is cut off";
    }
    EXPECT_LE(clip.Peak(), 0.9f) << what;
    // Summed in double, because adding very many small floats would lose the precision the 0.01
    // limit needs.
    double mean = 0;
    for (float x : s) mean += x;
    EXPECT_LT(std::fabs(mean / static_cast<double>(s.size())), 0.01) << what << " sits off centre";
    auto target = map.LoudnessTarget(group);
    ASSERT_TRUE(target) << group << " has no loudness target";
    // Loudness is taken after the entry's own volume, so halving the volume lowers it by about 6
    // dB. With a target of -20 dB, anything from -23 to -17 passes.
    EXPECT_NEAR(Decibels(clip.ActiveRms() * e->volume), *target, 3.f) << what << " in " << group;
    ++perGroup[group];
  }
  // Indexing a group that was never counted inserts 0, so a group without any clips fails here
  // instead of going unnoticed.
  for (auto group : {"effects", "ui", "engine", "music"}) EXPECT_GT(perGroup[group], 0) << group;
  for (auto loop : {"lightningFiring", "minigunFiring", "tankBurning", "playerEngineIdle", "flamerFiring"})
    EXPECT_TRUE(map.Get(loop)->loopingSound) << loop;
}

TEST_F(AudioTest, ReloadSoundMayDrawEitherClipWithItsOwnVolume) {
  std::set<const AudioClip*> clips;
  std::set<float> volumes;
  // If both clips are equally likely, forty draws miss one of them with a chance of 1 in 2^39.
  for (int i = 0; i < 40; ++i) {
    const auto* c = SharedMap()->Get("tankGunReloaded");
    ASSERT_NE(c, nullptr);
    clips.insert(c->audioClip.get());
    volumes.insert(c->volume);
  }
  EXPECT_EQ(clips.size(), 2u);
  EXPECT_EQ(volumes.size(), 2u);
}

TEST_F(AudioTest, PlayClipAtMakesASoundObjectThatGoesAwayAfterTheClip) {
  Node* match = Node::Create("Match");
  AudioMap::matchNode = match;
  AudioSource* s = AudioMap::PlayClipAt("tankHit", {3, 4, 0}, AudioMap::Effects());
  ASSERT_NE(s, nullptr);
  // The Ref turns false once the node is destroyed, whereas the raw source pointer would dangle.
  // That is also why the length is copied out before time runs.
  Ref<Node> node = s->GetNode();
  EXPECT_EQ(node->Parent(), match) << "it lives under the match";
  EXPECT_EQ(node->Position(), Vec3(3, 4, 0));
  EXPECT_EQ(s->outputGroup, AudioMap::Effects());
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(node->Name(), s->clip->Name());
  float length = s->clip->Length();
  driver.RunSeconds(length * 0.5f);
  EXPECT_TRUE(node);
  driver.RunSeconds(length * 0.5f + 0.1f);
  EXPECT_FALSE(node) << "destroyed after its length";

  AudioSource* loop = AudioMap::PlayClipAt("flamerFiring", {}, AudioMap::Effects());
  ASSERT_NE(loop, nullptr);
  Ref<Node> loopNode = loop->GetNode();
  driver.RunSeconds(loop->clip->Length() * 3);
  EXPECT_TRUE(loopNode) << "a looping sound lives until its owner stops it";
  EXPECT_TRUE(loop->IsPlaying());

  AudioSource* late = AudioMap::PlayClipAt("tankExplodes", {}, AudioMap::Effects(), 0.3f);
  ASSERT_NE(late, nullptr);
  Ref<Node> lateNode = late->GetNode();
  // At length + 0.1 s a lifetime that ignored the 0.3 s delay would be over. The next 0.4 s brings
  // the total to length + 0.5 s, past the delayed end at length + 0.3 s.
  driver.RunSeconds(late->clip->Length() + 0.1f);
  EXPECT_TRUE(lateNode) << "a delayed sound is not cut off by its delay";
  driver.RunSeconds(0.4f);
  EXPECT_FALSE(lateNode);

  EXPECT_EQ(AudioMap::PlayClipAt("noSuchSound", {}, AudioMap::Effects()), nullptr);
}

TEST_F(AudioTest, ASetPlaysNoMoreThanItsVoiceCapAndBigBlastsDuckTheMusic) {
  const AudioMap& map = *SharedMap();
  const int cap = map.VoiceCap("tankExplodes");
  // The loop below asks for ten voices, so a cap of ten or more could not be seen working.
  ASSERT_GE(cap, 1);
  ASSERT_LT(cap, 10);
  AudioMixerGroup& music = AudioMixer::Main().Group(AudioMixer::Music);
  const float full = AudioMixer::Main().GroupGain(&music);
  int played = 0;
  // Adds 1 for each non-null result. No frame runs between the calls, so no voice can end and free
  // a place.
  for (int i = 0; i < 10; ++i) played += AudioMap::PlayClipAt("tankExplodes", {}, AudioMap::Effects()) != nullptr;
  EXPECT_EQ(played, cap) << "ten explosions at once: only the cap sounds";
  EXPECT_NE(AudioMap::PlayClipAt("tankHit", {}, AudioMap::Effects()), nullptr) << "other sets still play";
  EXPECT_LT(AudioMixer::Main().GroupGain(&music), full * 0.6f) << "the music ducks under the blasts";
  // Ducking shows in the group's gain but not in this parameter, so it cannot overwrite the level
  // the player chose.
  EXPECT_EQ(Db("MusicVolume"), 0) << "apart from the player's music setting";
  driver.RunSeconds(SharedMap()->Get("tankExplodes")->audioClip->Length() + 0.1f);
  EXPECT_FLOAT_EQ(AudioMixer::Main().GroupGain(&music), full) << "and comes back";
  EXPECT_NE(AudioMap::PlayClipAt("tankExplodes", {}, AudioMap::Effects()), nullptr) << "voices free up as sounds end";
  driver.RunSeconds(SharedMap()->Get("tankExplodes")->audioClip->Length() + 0.1f);

  // A blast far off screen is barely heard and leaves the music alone.
  audio.SetListenerView([](Rect& view) {
    // The view begins at x = 100 and the blast below is at x = 60, 40 units outside it. The sound
    // must still be created, only without ducking the music.
    view = {100, 0, 20, 10};
    return true;
  });
  driver.RunFrames(1);
  EXPECT_NE(AudioMap::PlayClipAt("tankExplodes", {60, 5, 0}, AudioMap::Effects()), nullptr);
  EXPECT_FLOAT_EQ(AudioMixer::Main().GroupGain(&music), full);
  audio.SetListenerView({});
}

TEST_F(AudioTest, SoundOffSilencesTheListenerAndSurvivesARestart) {
  EXPECT_TRUE(AudioManager::IsSoundOn()) << "on by default";
  AudioManager::SetSoundOff();
  EXPECT_EQ(AudioListener::Volume(), 0);
  DeviceSettings::Reload();  // as after a restart
  // Imitates a new process, where the listener starts at full volume. Without it the check after
  // ApplyStoredSound would pass even if that call did nothing.
  AudioListener::SetVolume(1);
  EXPECT_FALSE(AudioManager::IsSoundOn());
  // The fallback is 1, so reading 0 proves that the value was really stored.
  EXPECT_EQ(DeviceSettings::GetInt("audioOn", 1), 0);
  AudioManager::ApplyStoredSound();
  EXPECT_EQ(AudioListener::Volume(), 0);
  AudioManager::ToggleSound();
  EXPECT_EQ(AudioListener::Volume(), 1);
  EXPECT_TRUE(AudioManager::IsSoundOn());
}

// Has no behaviour of its own; it only gives the fade routine a component to run on.
class Runner : public Component {};

TEST_F(AudioTest, JingleDucksMusicAndGameSoundsThenRestoresThem) {
  auto* runner = Node::Create("Runner")->AddComponent<Runner>();
  AudioManager::SetMusicTo(0);
  AudioManager::SetGameAudioTo(0);
  runner->StartRoutine(AudioManager::FadeMusicForSound("tankLevelUp"));
  // The checks bracket the fade: at 0.25 s the music is between -5 and -20 dB, and at 0.6 s it
  // must sit exactly on -20, not just near it.
  driver.RunSeconds(0.25f);
  EXPECT_LT(Db("MusicVolume"), -5) << "the music fades down";
  EXPECT_GT(Db("MusicVolume"), -20);
  driver.RunSeconds(0.35f);
  EXPECT_EQ(Db("MusicVolume"), -20);
  EXPECT_EQ(Db("EffectsVolume"), -20);
  EXPECT_EQ(Db("EngineVolume"), -20);
  // Covers the jingle's own length plus the time to fade back up.
  driver.RunSeconds(SharedMap()->Get("tankLevelUp")->audioClip->Length() + 0.7f);
  EXPECT_EQ(Db("MusicVolume"), 0);
  EXPECT_EQ(Db("EffectsVolume"), 0);
  EXPECT_EQ(Db("EngineVolume"), 0);

  // A name without a sound still restores everything.
  runner->StartRoutine(AudioManager::FadeMusicForSound("noSuchJingle"));
  driver.RunSeconds(1.5f);
  EXPECT_EQ(Db("MusicVolume"), 0);
  EXPECT_EQ(Db("EffectsVolume"), 0);
}

TEST_F(AudioTest, CrossFadeToGameDuringAMenuCrossFade) {
  MusicManager* mm = MusicManager::Create(*SharedMap());
  ASSERT_EQ(MusicManager::instance, mm);
  AudioSource* menu = MusicManager::menuSource.source.Get();
  AudioSource* game = MusicManager::gameSource.source.Get();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(menu->volume, 0) << "both start silent and stopped";
  EXPECT_FALSE(menu->IsPlaying());
  // The full volumes are kept apart from the sources, whose own volume is 0 at this point; the
  // fades are measured against these.
  const float menuFull = MusicManager::menuSource.volume, gameFull = MusicManager::gameSource.volume;
  EXPECT_GT(menuFull, 0);

  MusicManager::CrossFadeToMenu(1, true);
  driver.RunSeconds(1.2f);
  EXPECT_FLOAT_EQ(menu->volume, menuFull);
  EXPECT_TRUE(menu->IsPlaying());

  MusicManager::CrossFadeToGame(2, true);
  driver.RunSeconds(0.5f);  // half-way: the game fades in while the menu fades out
  // Both calls come in the same frame, so the second has to replace a fade that has only just been
  // asked for as well as the older one.
  MusicManager::CrossFadeToMenu(2, true);
  MusicManager::CrossFadeToGame(1, true);  // interrupts both fades
  driver.RunFrames(1);
  // One frame of a 1 s fade is about 1.7 %, so the game track should be near 2 % of its full
  // volume and the menu track near 98 %.
  EXPECT_LE(game->volume, gameFull * 0.1f) << "the game track restarts from 0";
  EXPECT_GT(menu->volume, menuFull * 0.9f) << "the menu track fades from its full volume";
  driver.RunSeconds(1.1f);
  EXPECT_FLOAT_EQ(game->volume, gameFull);
  EXPECT_TRUE(game->IsPlaying());
  EXPECT_EQ(game->clip, mm->gameMusic);
  EXPECT_FLOAT_EQ(menu->volume, 0);
  EXPECT_FALSE(menu->IsPlaying()) << "and stops";

  MusicManager::SetToBossMusic();
  EXPECT_EQ(game->clip, mm->bossMusic);
  EXPECT_TRUE(game->loop);
  MusicManager::SetToBossEndMusic();
  EXPECT_EQ(game->clip, mm->bossEndMusic);
  EXPECT_FALSE(game->loop);
  // The return to game music happens as frames run, so the wait must outlast the sting.
  driver.RunSeconds(mm->bossEndMusic->Length() + 0.1f);
  EXPECT_EQ(game->clip, mm->gameMusic) << "after the sting the game music plays again";
  EXPECT_TRUE(game->loop);

  // A second music manager removes itself.
  MusicManager* second = MusicManager::Create(*SharedMap());
  // The surplus manager needs a frame to go away, and its removal must not clear the instance that
  // belongs to the first.
  driver.RunFrames(1);
  EXPECT_EQ(MusicManager::instance, mm);
  (void)second;
  // Destroying the real manager has to clear the static, or it would point at a dead object.
  Destroy(mm->GetNode());
  driver.RunFrames(1);
  EXPECT_EQ(MusicManager::instance, nullptr);
}

}  // namespace
}  // namespace vt
