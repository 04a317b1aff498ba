#include "engine/audio/audio_backend.h"

namespace vt {
namespace {

/// No output: AudioSystem keeps the time, so playback ends when it would have.
class NullAudioBackend final : public AudioBackend {
 public:
  explicit NullAudioBackend(int voices) : voices_(voices) {}
  const char* Name() const override { return "null"; }
  int VoiceCount() const override { return voices_; }
  void Start(int, AudioClipPtr, double, VoiceParams, bool) override {}
  void Set(int, VoiceParams, bool) override {}
  void Stop(int) override {}

 private:
  int voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend(int voices) { return std::make_unique<NullAudioBackend>(voices); }

}  // namespace vt
