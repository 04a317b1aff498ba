#pragma once
#include <functional>
#include <string_view>

namespace vt {

/// What the platform's store answered to a real-money purchase.
enum class StoreAnswer { Purchased, Cancelled, NotAvailable };

/// The platform's store for items bought with real money. Platforms without one (the desktop)
/// answer NotAvailable and grant nothing.
class StoreService {
 public:
  virtual ~StoreService() = default;
  /// Asks the store to sell `productId`; `done` gets the answer on the main thread.
  virtual void Purchase(std::string_view productId, std::function<void(StoreAnswer)> done) = 0;

  /// The store in use: the desktop's until a platform installs its own.
  static StoreService& Get();
  static void Set(StoreService* store);
};

}  // namespace vt
