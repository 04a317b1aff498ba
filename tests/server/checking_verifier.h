#pragma once
// A verifier for tests that checks Facebook tokens the way Facebook's own token inspection
// would (a test cannot reach Facebook): `facebookAccepts(userId, token)` says whether the token
// belongs to the user. Every other provider keeps the shipped first-use check.
#include <functional>
#include <memory>
#include <string>

#include "server/identity_verifier.h"
#include "server/storage.h"

namespace vt::testing {

class CheckingVerifier final : public server::IdentityVerifier {
 public:
  using Check = std::function<bool(std::string_view userId, std::string_view token)>;
  CheckingVerifier(server::Storage& storage, Check facebookAccepts)
      : storage_(storage), firstUse_(storage), facebookAccepts_(std::move(facebookAccepts)) {}

  std::optional<server::VerifiedIdentity> Verify(std::string_view provider, std::string_view subject,
                                                 std::string_view credential, std::optional<int64_t> linkTo) override {
    if (provider != server::Provider::Facebook) return firstUse_.Verify(provider, subject, credential, linkTo);
    if (!facebookAccepts_(subject, credential)) return std::nullopt;
    auto b = storage_.BindIdentity(provider, subject, "", linkTo);
    return server::VerifiedIdentity{b.playerId, b.created && !linkTo};
  }
  bool Checks(std::string_view) const override { return true; }

 private:
  server::Storage& storage_;
  server::FirstUseBindingVerifier firstUse_;
  Check facebookAccepts_;
};

}  // namespace vt::testing
