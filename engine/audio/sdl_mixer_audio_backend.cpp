/*
 * Plays voices on a real device: SDL_mixer asks for each buffer through its music hook, and a
 * VoiceMixer fills it. Voice changes and mixing run on different threads and share the mixer under
 * one mutex, while muting is a lone atomic flag. The mix is stereo float and is converted to the
 * device's channels and format at the end. The factory opens the device before it installs the
 * hook, and the destructor undoes this in reverse.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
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
  SdlMixerAudioBackend(int voices, int frequency, int channels, Uint16 format)
      : mixer_(voices, frequency), channels_(channels), format_(format) {}

  ~SdlMixerAudioBackend() override {
    // Unhooked first, so no buffer callback reaches this object while its members go away.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  const char* Name() const override { return "sdl2_mixer"; }
  int VoiceCount() const override { return mixer_.VoiceCount(); }

  void Start(int voice, AudioClipPtr clip, double startSeconds, VoiceParams params, bool loop) override {
    std::lock_guard lock(mutex_);
    mixer_.Start(voice, std::move(clip), startSeconds, params, loop);
  }

  void Set(int voice, VoiceParams params, bool paused) override {
    std::lock_guard lock(mutex_);
    mixer_.Set(voice, params, paused);
  }

  // Muted, the device gets silence and no voice moves on, so each resumes where it was.
  void SetMuted(bool muted) override { muted_ = muted; }

  void Stop(int voice) override {
    std::lock_guard lock(mutex_);
    mixer_.Stop(voice);
  }

  static void Hook(void* self, Uint8* stream, int len) { static_cast<SdlMixerAudioBackend*>(self)->Fill(stream, len); }

 private:
  void Fill(Uint8* stream, int len) {
    int bytesPerSample = SDL_AUDIO_BITSIZE(format_) / 8;
    // len counts bytes: 8192 bytes of stereo float are 8192 / (4 * 2) = 1024 frames.
    size_t frames = static_cast<size_t>(len) / static_cast<size_t>(bytesPerSample * channels_);
    if (mix_.size() < frames * 2) mix_.resize(frames * 2);
    if (muted_) {
      std::fill(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0.f);
    } else {
      std::lock_guard lock(mutex_);
      mixer_.Mix(mix_.data(), frames);
    }
    for (size_t i = 0; i < frames; ++i) {
      for (int c = 0; c < channels_; ++c) {
        // Even device channels take the first mixed channel and odd ones the second.
        float s = mix_[i * 2 + (c % 2)];
        // Summed voices can pass 1, and 1.2 * 32767 would not fit in an int16_t.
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

  std::mutex mutex_;
  VoiceMixer mixer_;
  std::atomic<bool> muted_ = false;
  std::vector<float> mix_;  // the audio thread's scratch, kept between buffers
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
  // The device may differ from the request, so the mixer is built from what was really opened.
  Mix_QuerySpec(&freq, &format, &channels);
  // Fill writes only these two sample formats.
  if ((format != AUDIO_F32SYS && format != AUDIO_S16SYS) || channels < 1) {
    Log::Warn("audio device format {} is not supported", static_cast<int>(format));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto backend = std::make_unique<SdlMixerAudioBackend>(voices, freq, channels, format);
  // The hook holds a plain pointer, which stays valid when the unique_ptr moves to the caller, as
  // the object itself stays put.
  Mix_HookMusic(&SdlMixerAudioBackend::Hook, backend.get());
  Log::Info("audio: {} Hz, {} channels", freq, channels);
  return backend;
}

}  // namespace vt
