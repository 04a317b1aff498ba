/*
 * Declares the records exchanged with the backend as plain structs over two bases. A caller fills
 * a request's members and its token, takes the address part from Route and the body from
 * ToJsonText; the answer's JSON goes through Read of a matching response. Derived records add data
 * and override only the protected hooks, so the common keys are handled in one place. A request
 * needs a valid session unless it overrides AuthenticationUnnecessary.
 */
#pragma once
// The request and response records of every backend route. Each request names its route and
// whether it may go without a session; its members after "token" and the response's after
// "error" and "message" are read and written in declaration order (backend_requests.cpp).
#include <string>
#include <string_view>
#include <vector>

#include "game/wire/backend_records.h"

namespace vt {

// Only references to it appear here, so a declaration is enough.
struct JsonDoc;

struct BackendResponse {
  // Starts as an error, so an answer that carries no "error" key is not mistaken for a success.
  BackendError error = BackendError::UnknownError;
  std::string message;

  // Virtual so that a response can be destroyed through a pointer to its base.
  virtual ~BackendResponse() = default;
  /// Overwrites the members present in the answer; the others keep their values.
  void Read(const JsonDoc& doc);

 protected:
  // Runs after the common keys were read, so an override may already look at error and message.
  // The empty body serves answers that carry nothing else.
  virtual void ReadFields(const JsonDoc&) {}
};

struct BackendRequest {
  // Written for every request, the sign-ins included, so the key is present even when no session
  // exists yet.
  BackendSessionToken token;

  virtual ~BackendRequest() = default;
  // Pure, so a request type without a route cannot be instantiated.
  virtual std::string_view Route() const = 0;
  /// Marked requests (the sign-ins) may be sent without a valid session.
  virtual bool AuthenticationUnnecessary() const { return false; }
  /// The JSON text: "token" first, then the request's own members.
  std::string ToJsonText() const;

 protected:
  // Receives a document that already holds "token"; an override adds its keys and must not replace
  // the document. The empty body serves requests that send the token alone.
  virtual void WriteFields(JsonDoc&) const {}
};

struct SessionResponse : BackendResponse {
  BackendSessionToken sessionToken;
  // Stays false when the answer does not mention it.
  bool newUser = false;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

struct ConnectWithGooglePlayGamesRequest : BackendRequest {
  // Static as well as virtual: the route can be used without an instance, and Route returns the
  // same constant for callers that hold only the base.
  static constexpr std::string_view RequestRoute = BackendRoute::ConnectWithGooglePlayGames;
  std::string playerId;
  std::string authCode;
  std::string_view Route() const override { return RequestRoute; }
  bool AuthenticationUnnecessary() const override { return true; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};

struct ConnectWithFacebookRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::ConnectWithFacebook;
  std::string facebookTokenString;
  std::string userId;
  int64_t tokenExpiresUnix = 0;  ///< held, not sent
  std::string_view Route() const override { return RequestRoute; }
  bool AuthenticationUnnecessary() const override { return true; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};

// Has no members of its own, so its body is just the token, and it keeps the base's demand for a
// valid session.
struct DisconnectFromFacebookRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::DisconnectFromFacebook;
  std::string_view Route() const override { return RequestRoute; }
};

struct FetchCountryCodeRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::FetchCountryCode;
  std::string_view Route() const override { return RequestRoute; }
};
struct CountryCodeResponse : BackendResponse {
  std::string countryCode;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

struct FetchSaveGameRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::FetchSaveGame;
  std::string_view Route() const override { return RequestRoute; }
};
struct FetchSaveGameResponse : BackendResponse {
  // Carried as one opaque string; these records do not look inside it. It stays empty in a fresh
  // response when the answer has no "saveData".
  std::string saveData;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

struct PostSaveGameRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::PostSaveGame;
  std::string saveData;
  std::string_view Route() const override { return RequestRoute; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};

struct ChallengeRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::GetChallenge;
  int rating = 0;
  std::string_view Route() const override { return RequestRoute; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};
struct ChallengeResponse : BackendResponse {
  // Keeps its default-constructed value when the answer has no "payload", so check error before
  // using it.
  Challenge payload;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

struct ChallengeMultiRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::GetChallengeMulti;
  int rating = 0;
  int count = 0;
  std::string_view Route() const override { return RequestRoute; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};
struct ChallengeMultiResponse : BackendResponse {
  // Replaced as a whole by an array in the answer, not appended to. It may hold a different number
  // of entries than the request's count, since nothing here compares the two.
  std::vector<Challenge> payload;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

struct PostChallengeRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::PostChallenge;
  Challenge payload;
  // Sent even when the caller leaves it alone. The default differs from that of
  // PostMultiChallengeRequest, which is 2.
  int versusMode = 1;
  std::string_view Route() const override { return RequestRoute; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};

// Defined for the backend's other clients; this game never sends them.
struct AuthenticateWithDeviceIdRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::AuthenticateWithDeviceId;
  std::string deviceId;
  std::string_view Route() const override { return RequestRoute; }
  bool AuthenticationUnnecessary() const override { return true; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};

struct ConnectWithGameCenterRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::ConnectWithGameCenter;
  std::string playerId, bundleId, publicKeyUrl, signature, salt;
  // Held as 64 bits and sent as a JSON number, unlike the neighbouring members, which go out as
  // strings.
  int64_t timeStamp = 0;
  std::string_view Route() const override { return RequestRoute; }
  bool AuthenticationUnnecessary() const override { return true; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};

struct PostMultiChallengeRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::PostMultiChallenge;
  std::vector<Challenge> payload;
  int versusMode = 2;
  std::string_view Route() const override { return RequestRoute; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};

struct AdminForceInsertChallengeRequest : BackendRequest {
  static constexpr std::string_view RequestRoute = BackendRoute::AdminForceInsertChallenge;
  Challenge payload;
  std::string_view Route() const override { return RequestRoute; }
  bool AuthenticationUnnecessary() const override { return true; }

 protected:
  void WriteFields(JsonDoc& doc) const override;
};
struct AdminForceInsertChallengeResponse : BackendResponse {
  // Counts as failed until the answer says otherwise.
  bool success = false;

 protected:
  void ReadFields(const JsonDoc& doc) override;
};

}  // namespace vt
