#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vt::QZ {

/// What an ad reports back.
enum class AdState : int { ERROR = 0, SUCC = 1, SHOW = 2, CLOSE = 3, CLICK = 4 };
/// The Android store channel the app was distributed through.
enum class Channel : int { NO = 0, MI = 1, OPPO = 2 };

using AdListener = std::function<void(AdState)>;

/// The object the Android side calls back with ad results; it sees it as an implementation of
/// its callback interface.
class NativeCallback {
 public:
  static constexpr std::string_view InterfaceName = "com.qz.Interface.NativeCallback";
  void setListener(AdListener listener) { listener_ = std::move(listener); }
  /// A result from the Android side: values that are no AdState are ignored.
  void onResult(int adState);

 private:
  AdListener listener_;
};

/// The static methods of the channel SDK's bridge class on the Android side. The desktop has
/// none; an Android port installs one that calls through the Java bridge.
class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  /// Calls a static method without waiting; `callback` is null for methods without one.
  virtual void CallStatic(std::string_view method, std::shared_ptr<NativeCallback> callback) = 0;
  virtual int CallStaticInt(std::string_view method) = 0;
  virtual std::string CallStaticString(std::string_view method) = 0;
};

/// The game's one bridge to the publisher's channel SDK. Off Android nothing is called: an
/// operation with a callback calls it at once with ERROR, so no ad ever completes there.
class Sdk {
 public:
  static constexpr std::string_view BridgeClass = "com.qz.mini_game.JSBridge";

  static void showInter(AdListener callback);
  static void showInter();
  static void showBanner(AdListener callback);
  static void showBanner();
  static void hideBanner();
  static void hideInter();
  static void showVideo(AdListener callback);
  static void showInterVideo(AdListener callback);
  static void showInterVideo();
  static void showPrivacy();
  static void showMoreGame();
  static Channel getChannel();
  static std::string getServiceEmail();

  /// The Android side (null: not on Android).
  static void SetBridge(AndroidBridge* bridge) { bridge_ = bridge; }
  static bool OnAndroid() { return bridge_ != nullptr; }

 private:
  static void Call(std::string_view method, AdListener callback);
  static void Call(std::string_view method);
  static inline AndroidBridge* bridge_ = nullptr;
};

}  // namespace vt::QZ
