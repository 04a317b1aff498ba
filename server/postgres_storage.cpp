// Storage in PostgreSQL, for deployments where several server instances share one database.
#include <chrono>
#include <iterator>
#include <pqxx/pqxx>
#include <stdexcept>

#include "server/connection_pool.h"
#include "server/storage.h"

namespace vt::server {
namespace {

// The schema, one step per version: a database records in schema_version the steps it has
// run, and opening it runs the rest in order. Step 1 adopts databases older than the table.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE IF NOT EXISTS players (
  id BIGSERIAL PRIMARY KEY,
  created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS identities (
  provider TEXT NOT NULL,
  subject TEXT NOT NULL,
  player_id BIGINT NOT NULL REFERENCES players(id),
  credential_hash TEXT NOT NULL,
  PRIMARY KEY (provider, subject));
CREATE INDEX IF NOT EXISTS identities_player ON identities(player_id);
CREATE TABLE IF NOT EXISTS sessions (
  sequence BIGSERIAL PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  player_id BIGINT NOT NULL REFERENCES players(id),
  expires_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_expiry ON sessions(expires_at);
CREATE TABLE IF NOT EXISTS saves (
  player_id BIGINT PRIMARY KEY REFERENCES players(id),
  data TEXT NOT NULL,
  updated_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS challenges (
  id BIGSERIAL PRIMARY KEY,
  owner_id BIGINT REFERENCES players(id),
  versus_mode INTEGER NOT NULL,
  name TEXT NOT NULL,
  facebook_id TEXT NOT NULL,
  tank_id TEXT NOT NULL,
  skin INTEGER NOT NULL,
  gun_level INTEGER NOT NULL,
  engine_level INTEGER NOT NULL,
  armor_level INTEGER NOT NULL,
  tank_level INTEGER NOT NULL,
  booster_id TEXT NOT NULL,
  booster_count INTEGER NOT NULL,
  booster_level INTEGER NOT NULL,
  rating INTEGER NOT NULL,
  actual_rating INTEGER NOT NULL,
  country_code TEXT NOT NULL,
  is_vip BOOLEAN NOT NULL,
  updated_at BIGINT NOT NULL,
  UNIQUE (owner_id, versus_mode));
CREATE INDEX IF NOT EXISTS challenges_rating ON challenges(rating);
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS session_providers (
  sequence BIGINT PRIMARY KEY REFERENCES sessions(sequence) ON DELETE CASCADE,
  provider TEXT NOT NULL);
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS achievements (
  seq BIGSERIAL,
  player_id BIGINT NOT NULL REFERENCES players(id),
  achievement_id TEXT NOT NULL,
  unlocked_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, achievement_id));
CREATE TABLE IF NOT EXISTS scores (
  leaderboard_id TEXT NOT NULL,
  player_id BIGINT NOT NULL REFERENCES players(id),
  name TEXT NOT NULL,
  score BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (leaderboard_id, player_id));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(leaderboard_id, score DESC);
)sql",
};
// Three steps make version 3. Add new steps at the end: a database that has run a step never runs
// it again, so editing an old one leaves existing databases unchanged.
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// Runs inside the caller's transaction, so a failing step rolls back together with the version
// rows written before it. The caller must hold the advisory lock and commit afterwards.
void Migrate(pqxx::work& w) {
  w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  // The table gains a row per step, so the highest one counts; an empty table reads as version 0.
  const int have = w.exec("SELECT coalesce(max(version), 0) FROM schema_version")[0][0].as<int>();
  if (have > kSchemaVersion)
    throw std::runtime_error("the database's schema (version " + std::to_string(have) + ") is newer than this server's (" +
                             std::to_string(kSchemaVersion) + ")");
  // A database at version 1 starts at index 1, the second step, and records 2, then runs index 2
  // and records 3.
  for (int step = have; step < kSchemaVersion; ++step) {
    w.exec(kMigrations[step]);
    w.exec_params("INSERT INTO schema_version (version) VALUES ($1)", step + 1);
  }
}

// The order of these 15 columns is shared by the insert's placeholders, the arguments in
// PutChallenge and the positions in ReadChallenge. Change them all together, along with the
// insert's update list.
#define VT_CHALLENGE_COLUMNS                                                                                  \
  "name, facebook_id, tank_id, skin, gun_level, engine_level, armor_level, tank_level, booster_id, "          \
  "booster_count, booster_level, rating, actual_rating, country_code, is_vip"
// Starts at $4 because the owner, the mode and the update time take the first three places.
#define VT_CHALLENGE_VALUES "$4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18"

// Wall-clock seconds, because the values are stored and compared across restarts and between
// servers, which a steady clock does not allow.
int64_t NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Prepared statements belong to one database session, so each new connection, including a
// replacement for a broken one, has to prepare the full set again.
std::unique_ptr<pqxx::connection> Connect(const std::string& url) {
  auto c = std::make_unique<pqxx::connection>(url);
  c->prepare("find_identity", "SELECT player_id, credential_hash FROM identities WHERE provider = $1 AND subject = $2");
  c->prepare("new_player", "INSERT INTO players (created_at) VALUES ($1) RETURNING id");
  // A conflict returns no row instead of an error, which is how BindIdentity learns that it lost a
  // race.
  c->prepare("bind_identity",
             "INSERT INTO identities (provider, subject, player_id, credential_hash) VALUES ($1, $2, $3, $4) "
             "ON CONFLICT DO NOTHING RETURNING player_id");
  c->prepare("unbind", "DELETE FROM identities WHERE player_id = $1 AND provider = $2");
  // Matches only sessions with a recorded provider. Their session_providers rows go with them
  // through the cascade.
  c->prepare("revoke_provider_sessions",
             "DELETE FROM sessions WHERE player_id = $1 AND sequence IN "
             "(SELECT sequence FROM session_providers WHERE provider = $2)");
  c->prepare("session_provider", "INSERT INTO session_providers (sequence, provider) VALUES ($1, $2)");
  c->prepare("new_session",
             "INSERT INTO sessions (token_hash, player_id, expires_at) VALUES ($1, $2, $3) RETURNING sequence");
  c->prepare("find_session", "SELECT sequence, player_id, expires_at FROM sessions WHERE token_hash = $1");
  // The comparison is strict: a session that expires exactly at the given second stays until a
  // later purge.
  c->prepare("purge_sessions", "DELETE FROM sessions WHERE expires_at < $1");
  c->prepare("load_save", "SELECT data FROM saves WHERE player_id = $1");
  c->prepare("store_save",
             "INSERT INTO saves (player_id, data, updated_at) VALUES ($1, $2, $3) "
             "ON CONFLICT (player_id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at");
  // Owner 0 stands for none (ids start at 1): a NULL owner never conflicts, so bots and
  // admin inserts are always added while a player's upload replaces their previous one.
  c->prepare("put_challenge",
             "INSERT INTO challenges (owner_id, versus_mode, updated_at, " VT_CHALLENGE_COLUMNS
             ") VALUES (NULLIF($1::bigint, 0), $2, $3, " VT_CHALLENGE_VALUES
             ") ON CONFLICT (owner_id, versus_mode) DO UPDATE SET updated_at = excluded.updated_at, "
             "name = excluded.name, facebook_id = excluded.facebook_id, tank_id = excluded.tank_id, "
             "skin = excluded.skin, gun_level = excluded.gun_level, engine_level = excluded.engine_level, "
             "armor_level = excluded.armor_level, tank_level = excluded.tank_level, "
             "booster_id = excluded.booster_id, booster_count = excluded.booster_count, "
             "booster_level = excluded.booster_level, rating = excluded.rating, "
             "actual_rating = excluded.actual_rating, country_code = excluded.country_code, is_vip = excluded.is_vip");
  // A repeat keeps the first unlock time and affects no rows, which UnlockAchievement turns into
  // false.
  c->prepare("unlock_achievement",
             "INSERT INTO achievements (player_id, achievement_id, unlocked_at) VALUES ($1, $2, $3) "
             "ON CONFLICT DO NOTHING");
  c->prepare("list_achievements", "SELECT achievement_id FROM achievements WHERE player_id = $1 ORDER BY seq");
  // A lower score keeps the best one and its time (the earlier of equal scores ranks first).
  c->prepare("put_score",
             "INSERT INTO scores (leaderboard_id, player_id, name, score, updated_at) VALUES ($1, $2, $3, $4, $5) "
             "ON CONFLICT (leaderboard_id, player_id) DO UPDATE SET name = excluded.name, "
             "updated_at = CASE WHEN excluded.score > scores.score THEN excluded.updated_at ELSE scores.updated_at END, "
             "score = greatest(scores.score, excluded.score)");
  // The rank is one more than the number of strictly higher scores, so equals share a rank: 90,
  // 80, 80, 70 rank 1, 2, 2, 4. The player id settles equal scores with equal times, which keeps
  // the order stable between calls.
  c->prepare("top_scores",
             "SELECT player_id, name, score, (SELECT count(*) FROM scores b WHERE b.leaderboard_id = a.leaderboard_id "
             "AND b.score > a.score) + 1 FROM scores a WHERE leaderboard_id = $1 "
             "ORDER BY score DESC, updated_at, player_id LIMIT $2");
  // Uses the same rank expression as top_scores, so a player sees the same rank in both; keep the
  // two alike.
  c->prepare("player_score",
             "SELECT player_id, name, score, (SELECT count(*) FROM scores b WHERE b.leaderboard_id = a.leaderboard_id "
             "AND b.score > a.score) + 1 FROM scores a WHERE leaderboard_id = $1 AND player_id = $2");
  // Both rating bounds are included. The NULL test is needed because comparing NULL with an id
  // gives NULL, which would drop the ownerless challenges. The random order picks a different
  // sample each time when more rows match than the limit.
  c->prepare("find_window", "SELECT " VT_CHALLENGE_COLUMNS
                            " FROM challenges WHERE rating BETWEEN $1 AND $2 AND (owner_id IS NULL OR owner_id <> $3)"
                            " ORDER BY random() LIMIT $4");
  // The random key only decides between equal distances: around 1000, ratings 990 and 1010 are
  // both 10 away and come in either order.
  c->prepare("find_nearest", "SELECT " VT_CHALLENGE_COLUMNS
                             " FROM challenges WHERE owner_id IS NULL OR owner_id <> $1"
                             " ORDER BY abs(rating - $2), random() LIMIT $3");
  return c;
}

// Reads by position, so it fits only rows selected with VT_CHALLENGE_COLUMNS.
Challenge ReadChallenge(const pqxx::row& r) {
  Challenge c;
  c.name = r[0].as<std::string>();
  c.facebookId = r[1].as<std::string>();
  c.tankId = r[2].as<std::string>();
  c.skin = r[3].as<int>();
  c.gunLevel = r[4].as<int>();
  c.engineLevel = r[5].as<int>();
  c.armorLevel = r[6].as<int>();
  c.tankLevel = r[7].as<int>();
  c.boosterId = r[8].as<std::string>();
  c.boosterCount = r[9].as<int>();
  c.boosterLevel = r[10].as<int>();
  c.rating = r[11].as<int>();
  c.actualRating = r[12].as<int>();
  c.countryCode = r[13].as<std::string>();
  c.isVip = r[14].as<bool>();
  return c;
}

// Each operation hands Run a function that opens its own transaction on a borrowed connection.
// Writes use pqxx::work, which rolls back unless commit is reached, so an exception midway leaves
// nothing behind. Results are copied into plain values before the function returns.
class PostgresStorage final : public Storage {
  // A connection that broke (database restarted) is replaced before the error goes up, so
  // the next request finds a working one.
  template <class F>
  auto Run(F&& f) -> decltype(f(std::declval<pqxx::connection&>())) {
    // Declared outside the try block because the handler still needs it to swap the connection.
    auto lease = pool_.Borrow();
    try {
      // The transaction is a local of f, so unwinding has destroyed it before the handler replaces
      // the connection under it.
      return f(*lease);
    } catch (const pqxx::broken_connection&) {
      // Reconnecting fails too while the database is down. That second error is dropped so the
      // caller gets the original one.
      try {
        lease.Replace(Connect(url_));
      } catch (...) {
      }
      // The operation is not repeated here; the caller sees this failure even when the new
      // connection works.
      throw;
    }
  }

 public:
  // The pool's factory holds its own copy of the address, so it does not depend on the caller's
  // string or on url_.
  PostgresStorage(const std::string& url, int connections)
      : url_(url), pool_(connections, [url] { return Connect(url); }) {
    auto c = pool_.Borrow();
    pqxx::work w(*c);
    // One server at a time creates the schema, even when several start together.
    w.exec("SELECT pg_advisory_xact_lock(720131)");
    // Must follow the lock and come before the commit, which releases it. A second server waits at
    // the lock, then reads the version the first one recorded and runs only what is left.
    Migrate(w);
    w.commit();
  }

  // Finds or creates the binding for an identity. An existing binding wins over linkTo and comes
  // back with its stored hash, not the presented one, so the caller has to compare both the player
  // and the hash. The last field is true only when this call made the binding.
  IdentityBinding BindIdentity(std::string_view provider, std::string_view subject, std::string_view credentialHash,
                               std::optional<int64_t> linkTo) override {
    return Run([&](pqxx::connection& c) {
      std::string p(provider), s(subject), h(credentialHash);
      // The loser of a race normally finds the winner's row on its second attempt. Another
      // conflict takes a binding that disappears and returns in between, so three attempts bound
      // the loop.
      for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt needs a fresh transaction: leaving the loop body without a commit undoes
        // the player inserted below, so a lost race leaves no player without an identity.
        pqxx::work w(c);
        auto found = w.exec_prepared("find_identity", p, s);
        // Leaves without a commit, since nothing has been written yet.
        if (!found.empty()) return IdentityBinding{found[0][0].as<int64_t>(), found[0][1].as<std::string>(), false};
        // A linked identity joins the given player; otherwise the new player is stored in the same
        // transaction as its binding.
        int64_t player = linkTo ? *linkTo : w.exec_prepared1("new_player", NowUnix())[0].as<int64_t>();
        auto bound = w.exec_prepared("bind_identity", p, s, player, h);
        if (bound.empty()) continue;  // another request bound it first: read theirs
        w.commit();
        return IdentityBinding{player, h, true};
      }
      throw std::runtime_error("identity binding kept conflicting");
    });
  }

  // Unlike BindIdentity, this never creates anything; an unknown identity gives an empty result.
  std::optional<IdentityBinding> FindIdentity(std::string_view provider, std::string_view subject) override {
    return Run([&](pqxx::connection& c) -> std::optional<IdentityBinding> {
      // A single read needs no transaction block, so the reading methods use nontransaction and
      // have nothing to commit.
      pqxx::nontransaction w(c);
      auto r = w.exec_prepared("find_identity", std::string(provider), std::string(subject));
      if (r.empty()) return std::nullopt;
      return IdentityBinding{r[0][0].as<int64_t>(), r[0][1].as<std::string>(), false};
    });
  }

  // Both deletes commit together, so the binding cannot be gone while the sessions opened through
  // it still work. Sessions from other providers stay, and a player without such a binding is no
  // error.
  void UnbindIdentities(int64_t playerId, std::string_view provider) override {
    Run([&](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec_prepared("revoke_provider_sessions", playerId, std::string(provider));
      w.exec_prepared("unbind", playerId, std::string(provider));
      w.commit();
      return 0;
    });
  }

  int64_t CreateSession(int64_t playerId, std::string_view tokenHash, int64_t expiresAtUnix,
                        std::string_view provider) override {
    return Run([&](pqxx::connection& c) {
      pqxx::work w(c);
      // exec_prepared1 throws unless exactly one row comes back, so the sequence number is there
      // to read.
      auto seq = w.exec_prepared1("new_session", std::string(tokenHash), playerId, expiresAtUnix)[0].as<int64_t>();
      // A session without a provider gets no row here, so UnbindIdentities never revokes it.
      // Otherwise both rows commit together, and no session is stored without its provider.
      if (!provider.empty()) w.exec_prepared("session_provider", seq, std::string(provider));
      w.commit();
      return seq;
    });
  }

  // Does not look at the expiry: an expired session is still returned until it is purged, with its
  // expiry time for the caller to check.
  std::optional<SessionRecord> FindSession(std::string_view tokenHash) override {
    return Run([&](pqxx::connection& c) -> std::optional<SessionRecord> {
      pqxx::nontransaction w(c);
      auto r = w.exec_prepared("find_session", std::string(tokenHash));
      if (r.empty()) return std::nullopt;
      return SessionRecord{r[0][0].as<int64_t>(), r[0][1].as<int64_t>(), r[0][2].as<int64_t>()};
    });
  }

  void PurgeExpiredSessions(int64_t nowUnix) override {
    Run([&](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec_prepared("purge_sessions", nowUnix);
      w.commit();
      return 0;
    });
  }

  std::optional<std::string> LoadSave(int64_t playerId) override {
    return Run([&](pqxx::connection& c) -> std::optional<std::string> {
      pqxx::nontransaction w(c);
      auto r = w.exec_prepared("load_save", playerId);
      // No row means the player has never saved, which differs from a stored empty text.
      if (r.empty()) return std::nullopt;
      return r[0][0].as<std::string>();
    });
  }

  // Replaces the whole save without comparing it to the old one, so the last write wins.
  void StoreSave(int64_t playerId, std::string_view saveData) override {
    Run([&](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec_prepared("store_save", playerId, std::string(saveData), NowUnix());
      w.commit();
      return 0;
    });
  }

  void PutChallenge(std::optional<int64_t> owner, int versusMode, const Challenge& ch) override {
    Run([&](pqxx::connection& c) {
      pqxx::work w(c);
      // The arguments follow $1 to $18 by position. A missing owner is sent as 0, which the
      // statement turns into NULL.
      w.exec_prepared("put_challenge", owner.value_or(0), versusMode, NowUnix(), ch.name, ch.facebookId, ch.tankId, ch.skin,
                      ch.gunLevel, ch.engineLevel, ch.armorLevel, ch.tankLevel, ch.boosterId, ch.boosterCount,
                      ch.boosterLevel, ch.rating, ch.actualRating, ch.countryCode, ch.isVip);
      w.commit();
      return 0;
    });
  }

  // May return fewer than count, or nothing when low is above high. An excludeOwner of 0 excludes
  // nobody, as ids start at 1.
  std::vector<Challenge> FindChallengesInWindow(int low, int high, int count, int64_t excludeOwner) override {
    return Run([&](pqxx::connection& c) {
      pqxx::nontransaction w(c);
      std::vector<Challenge> out;
      for (const auto& row : w.exec_prepared("find_window", low, high, excludeOwner, count))
        out.push_back(ReadChallenge(row));
      return out;
    });
  }

  std::vector<Challenge> FindNearestChallenges(int rating, int count, int64_t excludeOwner) override {
    return Run([&](pqxx::connection& c) {
      pqxx::nontransaction w(c);
      std::vector<Challenge> out;
      // The order differs from this method's parameters: the statement takes the excluded owner
      // first, then the rating.
      for (const auto& row : w.exec_prepared("find_nearest", excludeOwner, rating, count))
        out.push_back(ReadChallenge(row));
      return out;
    });
  }

  // Counts only rows without an owner, so players' uploads do not change the result.
  int64_t CountOwnerlessChallenges() override {
    return Run([&](pqxx::connection& c) {
      pqxx::nontransaction w(c);
      return w.exec("SELECT count(*) FROM challenges WHERE owner_id IS NULL")[0][0].as<int64_t>();
    });
  }

  int64_t CountChallenges() override {
    return Run([&](pqxx::connection& c) {
      pqxx::nontransaction w(c);
      return w.exec("SELECT count(*) FROM challenges")[0][0].as<int64_t>();
    });
  }

  // A broken connection is replaced on the way out, so the answer recovers with the database.
  bool UnlockAchievement(int64_t playerId, std::string_view achievementId) override {
    return Run([&](pqxx::connection& c) {
      pqxx::work w(c);
      auto r = w.exec_prepared("unlock_achievement", playerId, std::string(achievementId), NowUnix());
      w.commit();
      // One row the first time, none on a repeat. The result is held by the client, so it can be
      // read after the commit.
      return r.affected_rows() > 0;
    });
  }

  std::vector<std::string> ListAchievements(int64_t playerId) override {
    return Run([&](pqxx::connection& c) {
      pqxx::nontransaction w(c);
      std::vector<std::string> ids;
      for (const auto& row : w.exec_prepared("list_achievements", playerId)) ids.push_back(row[0].as<std::string>());
      return ids;
    });
  }

  void PutScore(int64_t playerId, std::string_view leaderboardId, std::string_view name, int64_t score) override {
    Run([&](pqxx::connection& c) {
      pqxx::work w(c);
      // With a best of 500 set at time 100, a 300 or another 500 at time 200 leaves both values
      // alone, but the name is still updated.
      w.exec_prepared("put_score", std::string(leaderboardId), playerId, std::string(name), score, NowUnix());
      w.commit();
      return 0;
    });
  }

  // Positions match top_scores and player_score: player, name, score, rank.
  static ScoreRecord ReadScore(const pqxx::row& r) {
    return {r[0].as<int64_t>(), r[1].as<std::string>(), r[2].as<int64_t>(), r[3].as<int>()};
  }

  std::vector<ScoreRecord> TopScores(std::string_view leaderboardId, int count) override {
    return Run([&](pqxx::connection& c) {
      pqxx::nontransaction w(c);
      std::vector<ScoreRecord> rows;
      for (const auto& row : w.exec_prepared("top_scores", std::string(leaderboardId), count)) rows.push_back(ReadScore(row));
      return rows;
    });
  }

  // Empty when the player has no score on this board.
  std::optional<ScoreRecord> PlayerScore(std::string_view leaderboardId, int64_t playerId) override {
    return Run([&](pqxx::connection& c) -> std::optional<ScoreRecord> {
      pqxx::nontransaction w(c);
      auto r = w.exec_prepared("player_score", std::string(leaderboardId), playerId);
      if (r.empty()) return std::nullopt;
      return ReadScore(r[0]);
    });
  }

  // Failing to get a connection counts as unreachable too. After a database restart the first call
  // may answer false while Run swaps the connection, and the next one true.
  bool Ping() override {
    try {
      return Run([](pqxx::connection& c) {
        pqxx::nontransaction w(c);
        return w.exec("SELECT 1")[0][0].as<int>() == 1;
      });
    } catch (const std::exception&) {
      return false;
    }
  }

  // Kept for Run, which needs the address to build a replacement connection.
  std::string url_;
  ConnectionPool<pqxx::connection> pool_;
};

}  // namespace

// Opening includes the migration, so a schema newer than this server is reported through this
// message as well.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& connectionString, int connections) {
  try {
    return std::make_unique<PostgresStorage>(connectionString, connections);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot open the PostgreSQL database: ") + e.what());
  }
}

std::unique_ptr<Storage> OpenStorage(const std::string& url, int connections) {
  // The 7 characters of the prefix are cut off: sqlite:/data/game.db opens /data/game.db.
  // PostgreSQL addresses are passed on whole.
  if (url.rfind("sqlite:", 0) == 0) return OpenSqliteStorage(url.substr(7), connections);
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return OpenPostgresStorage(url, connections);
  throw std::runtime_error("unknown database address (use sqlite:PATH or postgresql://...)");
}

}  // namespace vt::server
