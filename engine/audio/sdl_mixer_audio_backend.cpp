#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"

namespace vt {
namespace {

/// SDL2_mixer opens the device and calls our hook for every buffer; we mix the voices into
/// it ourselves, because the engine's pitch follows the throttle every frame and a chunk
/// would have to be resampled each time.
class SdlMixerAudioBackend final : public AudioBackend {
 public:
  struct Voice {
    AudioClipPtr clip;
    double position = 0;  // in clip frames
    float gain = 0, appliedGain = 0, pitch = 1;
    bool loop = false, paused = false, active = false;
  };

  SdlMixerAudioBackend(int voices, int frequency, int channels, Uint16 format)
      : voices_(static_cast<size_t>(voices)), frequency_(frequency), channels_(channels), format_(format) {}

  ~SdlMixerAudioBackend() override {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  const char* Name() const override { return "sdl2_mixer"; }
  int VoiceCount() const override { return static_cast<int>(voices_.size()); }

  void Start(int voice, AudioClipPtr clip, double startSeconds, float gain, float pitch, bool loop) override {
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    v.position = clip ? startSeconds * clip->SampleRate() : 0;
    v.clip = std::move(clip);
    v.gain = v.appliedGain = gain;
    v.pitch = pitch;
    v.loop = loop;
    v.paused = false;
    v.active = v.clip != nullptr;
  }

  void Set(int voice, float gain, float pitch, bool paused) override {
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    v.gain = gain;
    v.pitch = pitch;
    v.paused = paused;
  }

  void Stop(int voice) override {
    AudioClipPtr release;  // freed outside the lock
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    v.active = false;
    release = std::move(v.clip);
  }

  static void Hook(void* self, Uint8* stream, int len) { static_cast<SdlMixerAudioBackend*>(self)->Fill(stream, len); }

 private:
  void Fill(Uint8* stream, int len) {
    int bytesPerSample = SDL_AUDIO_BITSIZE(format_) / 8;
    size_t frames = static_cast<size_t>(len) / static_cast<size_t>(bytesPerSample * channels_);
    mix_.assign(frames * 2, 0.f);
    {
      std::lock_guard lock(mutex_);
      for (auto& v : voices_) MixVoice(v, frames);
    }
    for (size_t i = 0; i < frames; ++i) {
      for (int c = 0; c < channels_; ++c) {
        float s = mix_[i * 2 + (c % 2)];
        s = s < -1 ? -1 : (s > 1 ? 1 : s);
        size_t at = i * static_cast<size_t>(channels_) + static_cast<size_t>(c);
        if (format_ == AUDIO_F32SYS) {
          reinterpret_cast<float*>(stream)[at] = s;
        } else if (format_ == AUDIO_S16SYS) {
          reinterpret_cast<int16_t*>(stream)[at] = static_cast<int16_t>(s * 32767.f);
        }
      }
    }
  }

  void MixVoice(Voice& v, size_t frames) {
    if (!v.active || v.paused || !v.clip) return;
    const AudioClip& clip = *v.clip;
    // A clip still being synthesised: a loop waits for it and starts from its beginning, a
    // one-shot is skipped (a shot heard late is worse than none).
    if (!clip.Ready()) {
      if (!v.loop) v.active = false;
      return;
    }
    const float* data = clip.Samples().data();
    size_t clipFrames = clip.Frames();
    int ch = clip.Channels();
    if (clipFrames == 0) {
      v.active = false;
      return;
    }
    double step = static_cast<double>(v.pitch) * clip.SampleRate() / frequency_;
    // Glide to the new gain over the buffer, so volume changes do not click.
    float g = v.appliedGain, dg = (v.gain - v.appliedGain) / static_cast<float>(frames);
    for (size_t i = 0; i < frames; ++i, g += dg) {
      if (v.position >= static_cast<double>(clipFrames)) {
        if (!v.loop) {
          v.active = false;
          break;
        }
        v.position = std::fmod(v.position, static_cast<double>(clipFrames));
      }
      size_t i0 = static_cast<size_t>(v.position);
      size_t i1 = i0 + 1 < clipFrames ? i0 + 1 : (v.loop ? 0 : i0);
      float f = static_cast<float>(v.position - static_cast<double>(i0));
      float l0 = data[i0 * ch], l1 = data[i1 * ch];
      float r0 = ch == 2 ? data[i0 * 2 + 1] : l0, r1 = ch == 2 ? data[i1 * 2 + 1] : l1;
      mix_[i * 2] += (l0 + (l1 - l0) * f) * g;
      mix_[i * 2 + 1] += (r0 + (r1 - r0) * f) * g;
      v.position += step;
    }
    v.appliedGain = v.gain;
  }

  std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<float> mix_;  // the audio thread's scratch, kept between buffers
  int frequency_;
  int channels_;
  Uint16 format_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlMixerAudioBackend(int voices, int frequency) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn("no audio: {}", SDL_GetError());
    return nullptr;
  }
  if (Mix_OpenAudio(frequency, AUDIO_F32SYS, 2, 1024) != 0) {
    Log::Warn("no audio device: {}", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  if ((format != AUDIO_F32SYS && format != AUDIO_S16SYS) || channels < 1) {
    Log::Warn("audio device format {} is not supported", static_cast<int>(format));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto backend = std::make_unique<SdlMixerAudioBackend>(voices, freq, channels, format);
  Mix_HookMusic(&SdlMixerAudioBackend::Hook, backend.get());
  Log::Info("audio: {} Hz, {} channels", freq, channels);
  return backend;
}

}  // namespace vt
