/*
 * Connects the game's ad requests to an exchangeable network, by default the channel SDK.
 * AdsManager owns the network and becomes reachable through Instance only after Initialize.
 */
#include "game/platform/ads_manager.h"

#include "game/services/services.h"

namespace vt {

void ChannelAdNetwork::ShowMenuAds() {
  // The banner follows once the interstitial is gone or failed.
  QZ::Sdk::showInter([](QZ::AdState s) {
    if (s == QZ::AdState::CLOSE || s == QZ::AdState::ERROR) QZ::Sdk::showBanner();
  });
}

void ChannelAdNetwork::HideMenuAds() {
  QZ::Sdk::hideBanner();
  QZ::Sdk::hideInter();
}

AdsManager::AdsManager(std::unique_ptr<AdNetwork> network) : network_(std::move(network)) {}

AdsManager::~AdsManager() {
  // Another manager may have registered since; its registration must survive this one's end.
  if (instance_ == this) instance_ = nullptr;
}

void AdsManager::Initialize() {
  instance_ = this;
  initialized_ = true;
  Services::FrontEnd().AddLoadingProgress(0.15f);
}

bool AdsManager::VideoAdAvailable(VideoAdPlacement placement) { return network_->IsRewardedVideoAvailable(placement); }

void AdsManager::ShowRewardedVideo(VideoAdPlacement placement, QZ::AdListener done) {
  if (!network_->IsRewardedVideoAvailable(placement)) {
    // The caller still gets an outcome, at once and without the network being asked to show
    // anything.
    if (done) done(QZ::AdState::ERROR);
    return;
  }
  network_->ShowRewardedVideo(placement, std::move(done));
}

}  // namespace vt
