/*
 * Keeps the time of every registered source and one-shot, and tells the backend what to render.
 * Time moves on whether or not a sound got a voice, so running out of voices costs sound but not
 * timing. Each frame Advance refreshes the view and the ducks first, then updates the sources and
 * one-shots with gains computed from them, and lastly lets the backend move on.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

namespace vt {

namespace {
float ClampPitch(float p) { return p < 0 ? 0 : (p > 4 ? 4 : p); }
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : MakeNullAudioBackend()) {
  voiceBusy_.assign(static_cast<size_t>(backend_->VoiceCount()), false);
  current_ = this;
}

AudioSystem::~AudioSystem() {
  for (auto* s : sources_) {
    // Sources may outlive the system; clearing this keeps their destructors from unregistering
    // with a later one.
    s->registered_ = false;
    s->voice_ = -1;
    s->playing_ = false;
    s->oneShots_ = 0;
  }
  if (current_ == this) current_ = nullptr;
}

int AudioSystem::VoicesInUse() const {
  return static_cast<int>(std::count(voiceBusy_.begin(), voiceBusy_.end(), true));
}

void AudioSystem::Register(AudioSource* s) {
  if (s->registered_) return;
  s->registered_ = true;
  sources_.push_back(s);
}

void AudioSystem::Unregister(AudioSource* s) {
  if (!s->registered_) return;
  StopVoice(s->voice_);
  // Must come before the erase below, because it resets the one-shot count by finding the source
  // in sources_.
  StopOneShotsOf(s);
  s->registered_ = false;
  sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}

int AudioSystem::AcquireVoice() {
  for (size_t i = 0; i < voiceBusy_.size(); ++i) {
    if (voiceBusy_[i]) continue;
    voiceBusy_[i] = true;
    return static_cast<int>(i);
  }
  return -1;  // every voice sounds: this one keeps time silently
}

// Takes the handle by reference and sets it to −1, so a second stop does nothing and cannot free a
// voice that has since gone to another sound.
void AudioSystem::StopVoice(int& voice) {
  if (voice < 0) return;
  backend_->Stop(voice);
  voiceBusy_[static_cast<size_t>(voice)] = false;
  voice = -1;
}

// With a view 20 wide centred on 0, panWidth 0.8 and rolloff 40, a source at x = 5 pans 0.4 at
// full gain. At x = 30 it pans 0.8 and is 20 units outside, so its gain is 0.5.
AudioSystem::Placement AudioSystem::Place(Vec2 source, const Rect& view) {
  Placement p;
  const Vec2 c = view.Center();
  const float halfW = view.width * 0.5f, halfH = view.height * 0.5f;
  if (halfW <= 0 || halfH <= 0) return p;
  const auto& settings = AudioListener::placement;
  const float across = (source.x - c.x) / halfW;
  p.pan = std::clamp(across, -1.f, 1.f) * std::clamp(settings.panWidth, 0.f, 1.f);
  // How far outside the screen rectangle it is.
  const float dx = std::max(0.f, std::fabs(source.x - c.x) - halfW);
  const float dy = std::max(0.f, std::fabs(source.y - c.y) - halfH);
  const float off = std::sqrt(dx * dx + dy * dy);
  // Without a rolloff distance, the sound cuts off right at the screen's edge.
  p.gain = settings.rolloff > 0 ? Clamp01(1.f - off / settings.rolloff) : (off > 0 ? 0.f : 1.f);
  return p;
}

VoiceParams AudioSystem::ParamsOf(const AudioSource& s, float volumeScale) const {
  VoiceParams p;
  p.pitch = ClampPitch(s.pitch);
  // Only the source's own volume is clamped; volumeScale goes in as given.
  p.gain = Clamp01(s.volume) * volumeScale * AudioMixer::Main().GroupGain(s.outputGroup) * AudioListener::Volume();
  if (hasView_ && s.outputGroup && s.outputGroup->placed) {
    const Vec3 at = s.GetNode()->Position();
    const Placement place = Place({at.x, at.y}, view_);
    p.pan = place.pan;
    p.gain *= place.gain;
  }
  return p;
}

float AudioSystem::GainOf(const AudioSource& s) const { return ParamsOf(s).gain; }

void AudioSystem::StartVoice(AudioSource& s) {
  // The old voice is freed first, so a restart can take it again even when all the others are
  // busy.
  StopVoice(s.voice_);
  if (s.delay_ > 0 || !s.clip) return;
  s.voice_ = AcquireVoice();
  if (s.voice_ >= 0) backend_->Start(s.voice_, s.clip, s.time_, ParamsOf(s), s.loop);
}

void AudioSystem::AddOneShot(AudioSource& s, AudioClipPtr clip, float volumeScale) {
  OneShot* slot = nullptr;
  for (auto& o : oneShots_)
    if (!o.active) {
      slot = &o;
      break;
    }
  // Finished slots are reused, so the list grows only when every slot is active.
  if (!slot) slot = &oneShots_.emplace_back();
  slot->owner = Ref<AudioSource>(&s);
  slot->clip = std::move(clip);
  slot->time = 0;
  slot->volumeScale = volumeScale;
  slot->active = true;
  slot->voice = AcquireVoice();
  ++s.oneShots_;
  if (slot->voice >= 0)
    backend_->Start(slot->voice, slot->clip, 0, ParamsOf(s, volumeScale), false);
}

void AudioSystem::StopOneShotsOf(const AudioSource* s) {
  for (auto& o : oneShots_) {
    if (!o.active || o.owner.Raw() != s) continue;
    StopVoice(o.voice);
    o.active = false;
    o.clip.reset();
  }
  // The parameter is const, so the count is reset through the system's own pointer to the same
  // source.
  for (auto* src : sources_)
    if (src == s) src->oneShots_ = 0;
}

void AudioSystem::Advance(float seconds) {
  double dt = seconds;
  // The view is fetched once, so all sounds of this frame are placed against the same screen.
  hasView_ = viewSource_ && viewSource_(view_);
  AudioMixer::Main().AdvanceDucks(seconds);
  for (auto* s : sources_) {
    if (!s->playing_ || s->paused_ || !s->clip) continue;
    float pitch = ClampPitch(s->pitch);
    if (s->delay_ > 0) {
      s->delay_ -= dt;
      if (s->delay_ > 0) continue;
      // The time past the delay is not lost: with 0.01 s left, a 0.016 s frame and pitch 2, the
      // clip starts 0.012 s in.
      s->time_ = -s->delay_ * pitch;
      s->delay_ = 0;
      StartVoice(*s);
    } else {
      s->time_ += dt * pitch;
    }
    double len = s->clip->Length();
    if (s->time_ >= len) {
      if (s->loop && len > 0) {
        // The remainder handles several loops in one frame: a 0.5 s clip at 1.2 s continues from
        // 0.2. The length test above keeps an empty clip from dividing by zero.
        s->time_ = std::fmod(s->time_, len);
      } else {
        s->playing_ = false;
        s->time_ = 0;
        StopVoice(s->voice_);
        continue;
      }
    }
    if (s->voice_ >= 0) backend_->Set(s->voice_, ParamsOf(*s), false);
  }
  for (auto& o : oneShots_) {
    if (!o.active) continue;
    AudioSource* owner = o.owner.Get();
    // The owner is gone, so only the voice and the slot are released; there is no count left to
    // lower.
    if (!owner) {
      StopVoice(o.voice);
      o.active = false;
      o.clip.reset();
      continue;
    }
    if (owner->paused_) continue;
    float pitch = ClampPitch(owner->pitch);
    // One-shots follow the owner's current pitch, so changing it alters how long they last.
    o.time += dt * pitch;
    if (o.time >= o.clip->Length()) {
      StopVoice(o.voice);
      o.active = false;
      o.clip.reset();
      if (owner->oneShots_ > 0) --owner->oneShots_;
      continue;
    }
    if (o.voice >= 0) backend_->Set(o.voice, ParamsOf(*owner, o.volumeScale), false);
  }
  // Comes last, so a backend that renders in step with this clock uses the gains just set.
  backend_->Advance(dt);
}

// Unscaled time keeps sound at normal speed when timeScale changes.
void AudioSystem::AfterFrame() { Advance(Time::unscaledDeltaTime); }

void AudioSystem::OnApplicationPause(bool paused) {
  muted_ = paused;
  // A paused Tick returns before AfterFrame, so the times here stand still; muting makes the
  // backend hold its voices in place too.
  backend_->SetMuted(paused);
}

}  // namespace vt
