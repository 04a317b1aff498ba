#include "game/services/store_service.h"

namespace vt {

namespace {
// The desktop sells nothing for real money.
class DesktopStore : public StoreService {
 public:
  void Purchase(std::string_view, std::function<void(StoreAnswer)> done) override {
    if (done) done(StoreAnswer::NotAvailable);
  }
};

StoreService* current = nullptr;
}  // namespace

StoreService& StoreService::Get() {
  static DesktopStore desktop;
  return current ? *current : desktop;
}

void StoreService::Set(StoreService* store) { current = store; }

}  // namespace vt
