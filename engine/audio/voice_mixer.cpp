#include "engine/audio/voice_mixer.h"

#include <algorithm>
#include <cmath>

namespace vt {

VoiceMixer::VoiceMixer(int voices, int frequency)
    : voices_(static_cast<size_t>(std::max(1, voices))),
      stopping_(static_cast<size_t>(std::max(1, voices))),
      frequency_(frequency),
      stopFrames_(std::max(1, static_cast<int>(kStopFade * static_cast<float>(frequency)))),
      limiter_(frequency, 2, kCeiling) {}

void VoiceMixer::PanGains(float pan, float& left, float& right) {
  // Equal power, scaled so the centre is at full level in both channels.
  const float theta = (std::clamp(pan, -1.f, 1.f) + 1.f) * 0.78539816f;
  left = std::min(1.f, 1.41421356f * std::cos(theta));
  right = std::min(1.f, 1.41421356f * std::sin(theta));
}

void VoiceMixer::Start(int voice, AudioClipPtr clip, double startSeconds, VoiceParams params, bool loop) {
  Stop(voice);  // whatever played there fades out
  Voice& v = voices_[static_cast<size_t>(voice)];
  v.position = clip ? startSeconds * clip->SampleRate() : 0;
  v.clip = std::move(clip);
  v.params = params;
  PanGains(params.pan, v.left, v.right);
  v.left *= params.gain;
  v.right *= params.gain;
  // From its start a clip begins at silence; anywhere else it fades in, so it does not click.
  v.fadeIn = startSeconds > 0 ? stopFrames_ : 0;
  v.fadeOut = -1;
  v.loop = loop;
  v.paused = false;
  v.started = false;
  v.active = v.clip != nullptr;
}

void VoiceMixer::Set(int voice, VoiceParams params, bool paused) {
  Voice& v = voices_[static_cast<size_t>(voice)];
  v.params = params;
  v.paused = paused;
}

void VoiceMixer::Stop(int voice) {
  Voice& v = voices_[static_cast<size_t>(voice)];
  if (v.active && v.started && (v.left > 0 || v.right > 0) && v.clip && v.clip->Ready()) {
    for (auto& slot : stopping_) {
      if (slot.active) continue;
      slot = std::move(v);
      slot.fadeOut = stopFrames_;
      break;
    }
  }
  v.active = false;
  v.clip.reset();
}

void VoiceMixer::Mix(float* stereo, size_t frames) {
  std::fill(stereo, stereo + frames * 2, 0.f);
  for (auto& v : voices_) MixVoice(v, stereo, frames);
  for (auto& v : stopping_) MixVoice(v, stereo, frames);
  limiter_.Process(stereo, frames);
}

void VoiceMixer::MixVoice(Voice& v, float* out, size_t frames) {
  // A paused voice glides down to silence over one buffer and then holds its place.
  if (!v.active || !v.clip || (v.paused && v.left == 0 && v.right == 0)) return;
  const AudioClip& clip = *v.clip;
  // A clip still being synthesised: a loop waits for it and starts from its beginning, a
  // one-shot is skipped (a shot heard late is worse than none).
  if (!clip.Ready()) {
    if (!v.loop) v.active = false;
    return;
  }
  v.started = true;
  const float* data = clip.Samples().data();
  const size_t clipFrames = clip.Frames();
  const int ch = clip.Channels();
  if (clipFrames == 0) {
    v.active = false;
    return;
  }
  const double step = static_cast<double>(v.params.pitch) * clip.SampleRate() / frequency_;
  float toLeft = 0, toRight = 0;
  PanGains(v.params.pan, toLeft, toRight);
  const float gain = v.paused ? 0.f : v.params.gain;
  toLeft *= gain;
  toRight *= gain;
  // Glide to the new gains over the buffer, so volume and pan changes do not click.
  const float n = static_cast<float>(frames);
  float gl = v.left, gr = v.right;
  const float dl = (toLeft - v.left) / n, dr = (toRight - v.right) / n;
  for (size_t i = 0; i < frames; ++i, gl += dl, gr += dr) {
    if (v.position >= static_cast<double>(clipFrames)) {
      if (!v.loop) {
        v.active = false;
        break;
      }
      v.position = std::fmod(v.position, static_cast<double>(clipFrames));
    }
    float fade = 1;
    if (v.fadeIn > 0) fade = 1.f - static_cast<float>(v.fadeIn--) / static_cast<float>(stopFrames_);
    if (v.fadeOut >= 0) {
      if (v.fadeOut == 0) {
        v.active = false;
        break;
      }
      fade = static_cast<float>(v.fadeOut--) / static_cast<float>(stopFrames_);
    }
    const size_t i0 = static_cast<size_t>(v.position);
    const size_t i1 = i0 + 1 < clipFrames ? i0 + 1 : (v.loop ? 0 : i0);
    const float f = static_cast<float>(v.position - static_cast<double>(i0));
    const float l0 = data[i0 * ch], l1 = data[i1 * ch];
    const float r0 = ch == 2 ? data[i0 * 2 + 1] : l0, r1 = ch == 2 ? data[i1 * 2 + 1] : l1;
    out[i * 2] += (l0 + (l1 - l0) * f) * gl * fade;
    out[i * 2 + 1] += (r0 + (r1 - r0) * f) * gr * fade;
    v.position += step;
  }
  v.left = toLeft;
  v.right = toRight;
  if (!v.active) v.clip.reset();
}

}  // namespace vt
