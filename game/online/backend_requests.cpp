/*
 * Turns the backend requests into JSON text and fills the responses from parsed JSON. Both
 * directions follow the same pattern: the base class handles the shared keys first, then calls a
 * virtual hook in which the derived record handles its own. The key strings here are the contract
 * with the server, so renaming a member is harmless while changing a string is not.
 */
#include "game/online/backend_requests.h"

#include "game/wire/wire_json.h"

namespace vt {

void BackendResponse::Read(const JsonDoc& doc) {
  // The enum passes through an int seeded with its current value, so an answer without "error"
  // leaves it as it was.
  int e = static_cast<int>(error);
  wire::Read(doc.j, "error", e);
  error = static_cast<BackendError>(e);
  wire::Read(doc.j, "message", message);
  ReadFields(doc);
}

std::string BackendRequest::ToJsonText() const {
  JsonDoc doc;
  // The token is assigned before the hook runs because the ordered JSON keeps insertion order,
  // which puts it first in the text.
  doc.j["token"] = wire::ToJson(token);
  WriteFields(doc);
  // A text that is not valid UTF-8 is sent with replacement characters rather than dropped.
  return doc.j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void SessionResponse::ReadFields(const JsonDoc& doc) {
  // The token is a nested record, so its key is looked up first and the reader gets the inner
  // value.
  if (auto it = doc.j.find("sessionToken"); it != doc.j.end()) wire::Read(*it, sessionToken);
  wire::Read(doc.j, "newUser", newUser);
}

void ConnectWithGooglePlayGamesRequest::WriteFields(JsonDoc& doc) const {
  doc.j["playerId"] = playerId;
  doc.j["authCode"] = authCode;
}

void ConnectWithFacebookRequest::WriteFields(JsonDoc& doc) const {
  doc.j["facebookTokenString"] = facebookTokenString;
  doc.j["userId"] = userId;
}

void CountryCodeResponse::ReadFields(const JsonDoc& doc) { wire::Read(doc.j, "countryCode", countryCode); }

void FetchSaveGameResponse::ReadFields(const JsonDoc& doc) { wire::Read(doc.j, "saveData", saveData); }

void PostSaveGameRequest::WriteFields(JsonDoc& doc) const { doc.j["saveData"] = saveData; }

void ChallengeRequest::WriteFields(JsonDoc& doc) const { doc.j["rating"] = rating; }

void ChallengeResponse::ReadFields(const JsonDoc& doc) {
  if (auto it = doc.j.find("payload"); it != doc.j.end()) wire::Read(*it, payload);
}

void ChallengeMultiRequest::WriteFields(JsonDoc& doc) const {
  doc.j["rating"] = rating;
  doc.j["count"] = count;
}

void ChallengeMultiResponse::ReadFields(const JsonDoc& doc) {
  auto it = doc.j.find("payload");
  // A missing or non-array payload leaves the old list untouched, while an empty array does clear
  // it.
  if (it == doc.j.end() || !it->is_array()) return;
  payload.clear();
  for (const auto& one : *it) {
    Challenge c;
    wire::Read(one, c);
    payload.push_back(std::move(c));
  }
}

void PostChallengeRequest::WriteFields(JsonDoc& doc) const {
  doc.j["payload"] = wire::ToJson(payload);
  doc.j["versusMode"] = versusMode;
}

void AuthenticateWithDeviceIdRequest::WriteFields(JsonDoc& doc) const { doc.j["deviceId"] = deviceId; }

void ConnectWithGameCenterRequest::WriteFields(JsonDoc& doc) const {
  doc.j["playerId"] = playerId;
  doc.j["bundleId"] = bundleId;
  doc.j["publicKeyUrl"] = publicKeyUrl;
  doc.j["signature"] = signature;
  doc.j["salt"] = salt;
  doc.j["timeStamp"] = timeStamp;
}

void PostMultiChallengeRequest::WriteFields(JsonDoc& doc) const {
  // Starting from an explicit array makes an empty payload go out as [] instead of null.
  auto arr = wire::Json::array();
  for (const auto& c : payload) arr.push_back(wire::ToJson(c));
  doc.j["payload"] = arr;
  doc.j["versusMode"] = versusMode;
}

void AdminForceInsertChallengeRequest::WriteFields(JsonDoc& doc) const { doc.j["payload"] = wire::ToJson(payload); }

void AdminForceInsertChallengeResponse::ReadFields(const JsonDoc& doc) { wire::Read(doc.j, "success", success); }

}  // namespace vt
