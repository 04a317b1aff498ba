/*
 * Binds a provider's subject to the SHA-256 of the credential first presented, then accepts only a
 * credential with that hash.
 */
#include "server/identity_verifier.h"

#include "server/crypto.h"

namespace vt::server {

std::optional<VerifiedIdentity> FirstUseBindingVerifier::Verify(std::string_view provider, std::string_view subject,
                                                                std::string_view credential,
                                                                std::optional<int64_t> linkTo) {
  if (subject.empty() || credential.empty()) return std::nullopt;
  std::string hash = Sha256Hex(credential);
  IdentityBinding b = storage_.BindIdentity(provider, subject, hash, linkTo);
  if (!b.created && !ConstantTimeEquals(b.credentialHash, hash)) return std::nullopt;
  // The flag is true only for a fresh binding made without linkTo; linking leaves it false.
  return VerifiedIdentity{b.playerId, b.created && !linkTo};
}

}  // namespace vt::server
