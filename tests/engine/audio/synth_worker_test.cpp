/*
 * Checks SynthWorker against the plain Synth functions: a clip requested from the worker must hold
 * the same samples that Synth renders directly from the same record. The fixture gives every test
 * an empty folder. The cache tests hand it to one worker after another, so a later worker finds
 * what an earlier one wrote. WaitIdle comes before the statistics and the files are checked,
 * because rendering and writing go on after Request has returned.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/synth.h"
#include "engine/audio/synth_worker.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBoom =
    R"({"name":"boom","layers":[{"wave":"noise","envelope":{"attack":0.002,"decay":0.2,"sustain":0,"release":0.1}},)"
    R"({"wave":"sine","frequency":70,"frequencyEnd":40,"envelope":{"decay":0.3,"sustain":0}}]})";
// The pattern holds eight tokens, one for each of the eight steps.
constexpr const char* kTune =
    R"({"name":"tune","tempo":120,"steps":8,"instruments":{"lead":{"layers":[{"wave":"triangle"}]}},)"
    R"("tracks":[{"instrument":"lead","pattern":"C4 - E4 . G4 - . ."}]})";

class SynthWorkerTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side apart. Tests within one process share
  // the path, so the constructor empties it first.
  fs::path dir = fs::temp_directory_path() / ("vt_synth_worker_" + std::to_string(::getpid()));
  SynthWorkerTest() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~SynthWorkerTest() override { fs::remove_all(dir); }
  size_t CachedFiles() const {
    size_t n = 0;
    // The comparison adds 0 or 1, so files with another extension are not counted.
    for (auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".clip";
    return n;
  }
};

TEST_F(SynthWorkerTest, AClipIsThereAtOnceAndSoundsAsTheSynthesiserRendersIt) {
  SynthWorker worker;
  AudioClipPtr boom = worker.Request(kBoom);
  AudioClipPtr tune = worker.Request(kTune);
  ASSERT_NE(boom, nullptr);
  ASSERT_NE(tune, nullptr);
  SoundRecord sound;
  MusicLoopRecord loop;
  ASSERT_TRUE(Synth::ParseSound(kBoom, sound));
  ASSERT_TRUE(Synth::ParseLoop(kTune, loop));
  // Name and length are known before the samples, so a caller can time the clip at once.
  EXPECT_EQ(boom->Name(), "boom");
  EXPECT_EQ(boom->Frames(), Synth::FrameCount(sound));
  EXPECT_EQ(tune->Frames(), Synth::FrameCount(loop));
  // The vectors are compared exactly, so the noise layer too must come out the same on every
  // render.
  EXPECT_EQ(boom->Samples(), Synth::RenderSamples(sound)) << "Samples() waits for the render";
  EXPECT_EQ(tune->Samples(), Synth::RenderSamples(loop));
  EXPECT_TRUE(boom->Ready());
  EXPECT_EQ(worker.Request(kBoom), boom) << "the same record is rendered once";
  // An unknown wave name and text that is not JSON both give a null clip, and neither adds to the
  // rendered count below.
  EXPECT_EQ(worker.Request(R"({"name":"broken","layers":[{"wave":"organ"}]})"), nullptr);
  EXPECT_EQ(worker.Request("not json"), nullptr);
  worker.WaitIdle();
  EXPECT_EQ(worker.GetStats().rendered, 2);
}

TEST_F(SynthWorkerTest, AReleasedCacheFolderIsLeftAloneSoItsOwnerCanRemoveIt) {
  SynthWorker worker;
  worker.SetCacheFolder(dir);
  worker.Request(kTune);
  worker.Request(kBoom);
  worker.ReleaseCacheFolder();
  fs::remove_all(dir);
  // Both clips must be finished before the check, or a late write could recreate the folder after
  // the test had looked.
  worker.WaitIdle();
  EXPECT_FALSE(fs::exists(dir)) << "a clip queued before the release was written into the removed folder";
}

TEST_F(SynthWorkerTest, AReturningStartReadsTheCacheAndAnEditedRecordRendersAgain) {
  std::vector<float> first;
  {
    SynthWorker worker;
    worker.SetCacheFolder(dir);
    // The samples are kept outside the block, so they outlive this worker and can be compared with
    // what the next one loads.
    first = worker.Request(kBoom)->Samples();
    worker.Request(kTune);
    worker.WaitIdle();
    EXPECT_EQ(worker.GetStats().rendered, 2);
    EXPECT_EQ(CachedFiles(), 2u);
  }
  {
    SynthWorker worker;  // the next start
    worker.SetCacheFolder(dir);
    EXPECT_EQ(worker.Request(kBoom)->Samples(), first);
    worker.Request(kTune)->WaitReady();
    worker.WaitIdle();
    // Each worker counts from zero, so 0 rendered and 2 from the cache means that both clips came
    // from the files of the first block.
    EXPECT_EQ(worker.GetStats().rendered, 0);
    EXPECT_EQ(worker.GetStats().fromCache, 2);
  }
  // Key order and spacing do not make a record new; a changed value does.
  EXPECT_EQ(SynthWorker::Key(R"({"a":1,"b":2})"), SynthWorker::Key(R"({ "b": 2, "a": 1 })"));
  EXPECT_NE(SynthWorker::Key(R"({"a":1,"b":2})"), SynthWorker::Key(R"({"a":1,"b":3})"));
  {
    std::string louder = kBoom;
    // Inserts before the closing brace, so the record ends in ],"volume":0.5} and stays valid JSON
    // with a new key.
    louder.insert(louder.size() - 1, R"(,"volume":0.5)");
    SynthWorker worker;
    worker.SetCacheFolder(dir);
    worker.Request(louder)->WaitReady();
    worker.WaitIdle();
    EXPECT_EQ(worker.GetStats().rendered, 1);
    // The two files of the first start are still there, and the edited record adds a third.
    EXPECT_EQ(CachedFiles(), 3u);
    worker.PruneCache();  // only the edited record was asked for this time
    worker.WaitIdle();
    EXPECT_EQ(CachedFiles(), 1u);
  }
}

TEST_F(SynthWorkerTest, ADamagedCacheFileIsRenderedAgain) {
  {
    SynthWorker worker;
    worker.SetCacheFolder(dir);
    worker.Request(kBoom)->WaitReady();
    worker.WaitIdle();
  }
  // Cutting each file to half its size leaves it present but incomplete, so a check for mere
  // existence would not be enough to pass.
  for (auto& e : fs::directory_iterator(dir)) fs::resize_file(e.path(), fs::file_size(e.path()) / 2);
  SoundRecord sound;
  ASSERT_TRUE(Synth::ParseSound(kBoom, sound));
  SynthWorker worker;
  worker.SetCacheFolder(dir);
  EXPECT_EQ(worker.Request(kBoom)->Samples(), Synth::RenderSamples(sound));
  worker.WaitIdle();
  EXPECT_EQ(worker.GetStats().rendered, 1);
  EXPECT_EQ(worker.GetStats().fromCache, 0);
  SynthWorker after;  // and the file written over it reads back
  after.SetCacheFolder(dir);
  after.Request(kBoom)->WaitReady();
  after.WaitIdle();
  EXPECT_EQ(after.GetStats().fromCache, 1);
}

}  // namespace
}  // namespace vt
