#pragma once
#include <memory>

#include "game/core/enums.h"
#include "game/platform/sdk.h"

namespace vt {

/// Where ads come from. The channel SDK fills it on Android; the desktop has no ad network, so
/// its answer is that no video can be offered and showing anything does nothing.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual bool IsRewardedVideoAvailable(VideoAdPlacement placement) = 0;
  /// `done` receives the outcome once; only SUCC earns the reward.
  virtual void ShowRewardedVideo(VideoAdPlacement placement, QZ::AdListener done) = 0;
  /// A menu that carries ads opened (interstitial, then the banner) or closed.
  virtual void ShowMenuAds() = 0;
  virtual void HideMenuAds() = 0;
};

/// The ads of the channel SDK: videos are offered only where the SDK lives (Android).
class ChannelAdNetwork final : public AdNetwork {
 public:
  bool IsRewardedVideoAvailable(VideoAdPlacement) override { return QZ::Sdk::OnAndroid(); }
  void ShowRewardedVideo(VideoAdPlacement, QZ::AdListener done) override { QZ::Sdk::showVideo(std::move(done)); }
  void ShowMenuAds() override;
  void HideMenuAds() override;
};

/// The game's ads service: whether a rewarded offer may be shown, and the menu ads.
class AdsManager {
 public:
  static AdsManager* Instance() { return instance_; }
  explicit AdsManager(std::unique_ptr<AdNetwork> network = std::make_unique<ChannelAdNetwork>());
  ~AdsManager();

  /// Start-up: registers the instance and adds its share of the loading progress.
  void Initialize();
  bool IsInitialized() const { return initialized_; }
  /// Whether a rewarded video may be offered there (rewarded offers are hidden otherwise).
  bool VideoAdAvailable(VideoAdPlacement placement);
  void ShowRewardedVideo(VideoAdPlacement placement, QZ::AdListener done);
  void ShowMenuAds() { network_->ShowMenuAds(); }
  void HideMenuAds() { network_->HideMenuAds(); }

 private:
  static inline AdsManager* instance_ = nullptr;
  std::unique_ptr<AdNetwork> network_;
  bool initialized_ = false;
};

}  // namespace vt
