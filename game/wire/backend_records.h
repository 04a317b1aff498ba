#pragma once
// The backend's wire records: what the game sends and receives, shared with the server.
// Plain structs only (no JSON library here), so the server includes them without linking the game.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/enums.h"

namespace vt {

/// The session the backend issued at sign-in.
struct BackendSessionToken {
  int64_t sequence = 0;
  std::string token;
  std::string expirationTimeUtc;  ///< "yyyy-MM-ddTHH:mm:ssZ"

  bool operator==(const BackendSessionToken&) const = default;
};

/// One arena set-up another player fights against.
struct Challenge {
  std::string name;
  std::string facebookId;
  std::string tankId;
  int skin = 0;
  int gunLevel = 0;
  int engineLevel = 0;
  int armorLevel = 0;
  int tankLevel = -1;
  std::string boosterId;
  int boosterCount = 0;
  int boosterLevel = 0;
  int rating = 0;
  int actualRating = 0;
  std::string countryCode;
  bool isVip = false;

  bool operator==(const Challenge&) const = default;
};

/// The highest rating the backend matches on (also the AI's top rating).
inline constexpr int kMaxChallengeRating = 999;

/// Route names, appended to the base address ("…/api/vtr/" + route).
namespace BackendRoute {
inline constexpr std::string_view ConnectWithGooglePlayGames = "connectWithGooglePlayGames";
inline constexpr std::string_view ConnectWithFacebook = "connectWithFacebook";
inline constexpr std::string_view DisconnectFromFacebook = "disconnectFromFacebook";
inline constexpr std::string_view FetchCountryCode = "fetchCountryCode";
inline constexpr std::string_view FetchSaveGame = "fetchSaveGame";
inline constexpr std::string_view PostSaveGame = "postSaveGame";
inline constexpr std::string_view GetChallenge = "challenge";
inline constexpr std::string_view GetChallengeMulti = "challengeMulti";
inline constexpr std::string_view PostChallenge = "postChallenge";
inline constexpr std::string_view AuthenticateWithDeviceId = "authenticateWithDeviceId";
inline constexpr std::string_view ConnectWithGameCenter = "connectWithGameCenter";
inline constexpr std::string_view PostMultiChallenge = "postMultiChallenge";
inline constexpr std::string_view AdminForceInsertChallenge = "adminForceInsertChallenge";
}  // namespace BackendRoute

/// The path every route lives under.
inline constexpr std::string_view kBackendApiPath = "/api/vtr/";

}  // namespace vt
