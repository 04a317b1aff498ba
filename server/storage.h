#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/wire/backend_records.h"

namespace vt::server {

/// A platform identity bound to a player: who it belongs to and the hash of the credential
/// that proved it the first time.
struct IdentityBinding {
  int64_t playerId = 0;
  std::string credentialHash;
  bool created = false;  ///< this call made the binding (and, if asked, the player)
};

/// A player's best score on one leaderboard, with its place (1 is the best).
struct ScoreRecord {
  int64_t playerId = 0;
  std::string name;
  int64_t score = 0;
  int rank = 0;
};

struct SessionRecord {
  int64_t sequence = 0;
  int64_t playerId = 0;
  int64_t expiresAtUnix = 0;
};

/// Where the backend keeps players, identities, sessions, cloud saves and challenges.
/// Implementations are safe to call from many request threads at once; every value from
/// outside reaches SQL as a bound parameter.
class Storage {
 public:
  virtual ~Storage() = default;

  /// The binding of (provider, subject), made now if there is none: to `linkTo` when given,
  /// else to a new player. Atomic: two racing first sign-ins end with one binding.
  virtual IdentityBinding BindIdentity(std::string_view provider, std::string_view subject,
                                       std::string_view credentialHash, std::optional<int64_t> linkTo) = 0;
  virtual std::optional<IdentityBinding> FindIdentity(std::string_view provider, std::string_view subject) = 0;
  /// Drops every identity of `provider` bound to the player, and every session that a sign-in
  /// through one of them issued (another install signed in that way loses its access).
  virtual void UnbindIdentities(int64_t playerId, std::string_view provider) = 0;

  /// Stores a new session issued by a sign-in through `provider` (empty: none in particular);
  /// returns its sequence number.
  virtual int64_t CreateSession(int64_t playerId, std::string_view tokenHash, int64_t expiresAtUnix,
                                std::string_view provider) = 0;
  virtual std::optional<SessionRecord> FindSession(std::string_view tokenHash) = 0;
  /// Removes sessions that expired before `nowUnix`.
  virtual void PurgeExpiredSessions(int64_t nowUnix) = 0;

  virtual std::optional<std::string> LoadSave(int64_t playerId) = 0;
  virtual void StoreSave(int64_t playerId, std::string_view saveData) = 0;

  /// A player's upload replaces their previous one of the same mode; an owner-less record
  /// (a bot or an admin insert) is always added.
  virtual void PutChallenge(std::optional<int64_t> owner, int versusMode, const Challenge& challenge) = 0;
  /// Up to `count` records whose rating lies in [low, high], in random order, none owned by
  /// `excludeOwner`.
  virtual std::vector<Challenge> FindChallengesInWindow(int low, int high, int count, int64_t excludeOwner) = 0;
  /// Up to `count` records nearest to `rating`, none owned by `excludeOwner`.
  virtual std::vector<Challenge> FindNearestChallenges(int rating, int count, int64_t excludeOwner) = 0;
  virtual int64_t CountOwnerlessChallenges() = 0;
  virtual int64_t CountChallenges() = 0;
  /// Records that the player unlocked the achievement; false when they had already (nothing
  /// changes then).
  virtual bool UnlockAchievement(int64_t playerId, std::string_view achievementId) = 0;
  /// The player's unlocked achievements, in the order they were unlocked.
  virtual std::vector<std::string> ListAchievements(int64_t playerId) = 0;
  /// Keeps the higher of the stored and the given score; the name follows the latest report.
  virtual void PutScore(int64_t playerId, std::string_view leaderboardId, std::string_view name, int64_t score) = 0;
  /// The `count` best scores of a leaderboard, best first (ties: the earlier score first).
  virtual std::vector<ScoreRecord> TopScores(std::string_view leaderboardId, int count) = 0;
  /// The player's own row, with its rank, if they have a score there.
  virtual std::optional<ScoreRecord> PlayerScore(std::string_view leaderboardId, int64_t playerId) = 0;

  /// Whether the database answers a trivial query now (for the readiness route).
  virtual bool Ping() = 0;
};

/// Opens "sqlite:PATH" or "postgresql://…" (also "postgres://…"), creating the schema when
/// missing. Throws std::runtime_error with a readable message when it cannot.
std::unique_ptr<Storage> OpenStorage(const std::string& url, int connections);

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, int connections);
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& connectionString, int connections);

}  // namespace vt::server
