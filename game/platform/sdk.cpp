/*
 * Passes SDK calls by method name to the installed bridge and brings ad results back to the game's
 * listener. Without a bridge, a call with a listener reports ERROR at once, and the queries return
 * NO or an empty string.
 */
#include "game/platform/sdk.h"

namespace vt::QZ {

// Only 0 to 4 are states: -1 or 5 is dropped before the cast.
void NativeCallback::onResult(int adState) {
  if (!listener_ || adState < static_cast<int>(AdState::ERROR) || adState > static_cast<int>(AdState::CLICK)) return;
  listener_(static_cast<AdState>(adState));
}

void Sdk::Call(std::string_view method, AdListener callback) {
  if (!bridge_) {
    if (callback) callback(AdState::ERROR);
    return;
  }
  // Shared with the bridge, which can keep it alive for results that come after this call returns.
  auto native = std::make_shared<NativeCallback>();
  native->setListener(std::move(callback));
  bridge_->CallStatic(method, std::move(native));
}

void Sdk::Call(std::string_view method) {
  if (bridge_) bridge_->CallStatic(method, nullptr);
}

void Sdk::showInter(AdListener callback) { Call("showInter", std::move(callback)); }
// The empty listener picks the overload that still hands the bridge a callback object; its results
// end in onResult. The one-argument Call passes null instead.
void Sdk::showInter() { Call("showInter", AdListener{}); }
void Sdk::showBanner(AdListener callback) { Call("showBanner", std::move(callback)); }
void Sdk::showBanner() { Call("showBanner", AdListener{}); }
void Sdk::hideBanner() { Call("hideBanner"); }
void Sdk::hideInter() { Call("hideInter"); }
void Sdk::showVideo(AdListener callback) { Call("showVideo", std::move(callback)); }
void Sdk::showInterVideo(AdListener callback) { Call("showInterVideo", std::move(callback)); }
void Sdk::showInterVideo() { Call("showInterVideo", AdListener{}); }
void Sdk::showPrivacy() { Call("showPrivacy"); }
void Sdk::showMoreGame() { Call("jumpLeisureSubject"); }

Channel Sdk::getChannel() {
  if (!bridge_) return Channel::NO;
  const int channel = bridge_->CallStaticInt("getChannel");
  return channel == 1 ? Channel::MI : channel == 2 ? Channel::OPPO : Channel::NO;
}

std::string Sdk::getServiceEmail() { return bridge_ ? bridge_->CallStaticString("getServiceEmail") : std::string(); }

}  // namespace vt::QZ
