/*
 * Records playback instead of sending it to a device: voice calls go straight to a VoiceMixer, and
 * only Advance moves time, appending stereo frames to one growing buffer. The samples leave at
 * destruction, to the caller's vector, a WAV file or both.
 */
#include <cmath>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"

namespace vt {
namespace {

class RecordingAudioBackend final : public AudioBackend {
 public:
  RecordingAudioBackend(std::filesystem::path wav, int voices, int frequency, std::vector<float>* recorded)
      : wav_(std::move(wav)), mixer_(voices, frequency), recorded_(recorded) {}

  ~RecordingAudioBackend() override {
    // Copied, because the clip below takes samples_ over; the caller's vector must outlive this
    // backend.
    if (recorded_) *recorded_ = samples_;
    if (wav_.empty()) return;
    AudioClip clip("recording", mixer_.Frequency(), 2, std::move(samples_));
    if (!WriteWav(clip, wav_)) Log::Error("cannot write the recorded sound to {}", wav_.string());
  }

  const char* Name() const override { return "recording"; }
  int VoiceCount() const override { return mixer_.VoiceCount(); }
  void Start(int voice, AudioClipPtr clip, double startSeconds, VoiceParams params, bool loop) override {
    // Offline there is no frame to keep: every sound is heard as a warmed-up game plays it.
    if (clip) clip->WaitReady();
    mixer_.Start(voice, std::move(clip), startSeconds, params, loop);
  }
  void Set(int voice, VoiceParams params, bool paused) override { mixer_.Set(voice, params, paused); }
  void Stop(int voice) override { mixer_.Stop(voice); }

  void Advance(double seconds) override {
    // The fraction of a frame left over stays in due_, so rounding does not add up: 1/64 s at
    // 44100 Hz is 689.0625 frames, which mixes 689 and keeps 0.0625.
    due_ += seconds * mixer_.Frequency();
    const auto frames = static_cast<size_t>(std::floor(due_));
    if (frames == 0) return;
    due_ -= static_cast<double>(frames);
    const size_t at = samples_.size();
    samples_.resize(at + frames * 2);
    // The pointer is taken after the resize, which may move the storage.
    mixer_.Mix(samples_.data() + at, frames);
  }

 private:
  std::filesystem::path wav_;
  VoiceMixer mixer_;
  std::vector<float>* recorded_;
  std::vector<float> samples_;
  double due_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeRecordingAudioBackend(std::filesystem::path wav, int voices, int frequency,
                                                        std::vector<float>* recorded) {
  return std::make_unique<RecordingAudioBackend>(std::move(wav), voices, frequency, recorded);
}

}  // namespace vt
