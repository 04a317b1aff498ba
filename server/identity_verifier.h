#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "server/storage.h"

namespace vt::server {

/// Identity providers, as stored with each binding.
namespace Provider {
inline constexpr std::string_view GooglePlayGames = "googlePlayGames";
inline constexpr std::string_view Facebook = "facebook";
inline constexpr std::string_view GameCenter = "gameCenter";
inline constexpr std::string_view Device = "device";
}  // namespace Provider

struct VerifiedIdentity {
  int64_t playerId = 0;
  bool newPlayer = false;
};

/// Decides whether a sign-in's evidence proves the identity it claims. A platform SDK's real
/// check (a server-side token exchange) replaces the default one without touching the routes.
class IdentityVerifier {
 public:
  virtual ~IdentityVerifier() = default;
  /// The player the identity belongs to, or none when the credential does not prove it.
  /// `linkTo`: the signed-in player an unbound identity should join (Facebook linking).
  virtual std::optional<VerifiedIdentity> Verify(std::string_view provider, std::string_view subject,
                                                 std::string_view credential, std::optional<int64_t> linkTo) = 0;
  /// Whether Verify really checks this provider's credential. The server refuses sign-ins and
  /// links to a provider it cannot check, rather than binding whoever comes first.
  virtual bool Checks(std::string_view provider) const = 0;
};

/// Trust on first use: the first sign-in of an identity binds it to the hash of its
/// credential (the install's secret); later sign-ins must present the same credential.
/// That proves nothing for a credential the provider issues and changes (a Facebook access
/// token): such providers need a verifier that asks the provider.
class FirstUseBindingVerifier final : public IdentityVerifier {
 public:
  explicit FirstUseBindingVerifier(Storage& storage) : storage_(storage) {}
  std::optional<VerifiedIdentity> Verify(std::string_view provider, std::string_view subject,
                                         std::string_view credential, std::optional<int64_t> linkTo) override;
  bool Checks(std::string_view provider) const override { return provider != Provider::Facebook; }

 private:
  Storage& storage_;
};

}  // namespace vt::server
