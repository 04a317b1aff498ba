// Storage in one SQLite file (WAL journal, so readers never wait for the writer).
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <unordered_map>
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
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS identities (
  provider TEXT NOT NULL,
  subject TEXT NOT NULL,
  player_id INTEGER NOT NULL REFERENCES players(id),
  credential_hash TEXT NOT NULL,
  PRIMARY KEY (provider, subject));
CREATE INDEX IF NOT EXISTS identities_player ON identities(player_id);
CREATE TABLE IF NOT EXISTS sessions (
  sequence INTEGER PRIMARY KEY AUTOINCREMENT,
  token_hash TEXT NOT NULL UNIQUE,
  player_id INTEGER NOT NULL REFERENCES players(id),
  expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_expiry ON sessions(expires_at);
CREATE TABLE IF NOT EXISTS saves (
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  data TEXT NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS challenges (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id INTEGER REFERENCES players(id),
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
  is_vip INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (owner_id, versus_mode));
CREATE INDEX IF NOT EXISTS challenges_rating ON challenges(rating);
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS session_providers (
  sequence INTEGER PRIMARY KEY REFERENCES sessions(sequence) ON DELETE CASCADE,
  provider TEXT NOT NULL);
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS achievements (
  player_id INTEGER NOT NULL REFERENCES players(id),
  achievement_id TEXT NOT NULL,
  unlocked_at INTEGER NOT NULL,
  PRIMARY KEY (player_id, achievement_id));
CREATE TABLE IF NOT EXISTS scores (
  leaderboard_id TEXT NOT NULL,
  player_id INTEGER NOT NULL REFERENCES players(id),
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (leaderboard_id, player_id));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(leaderboard_id, score DESC);
)sql",
};
// Follows from the length of the list, so appending a step raises it by itself; with the three
// steps above it is 3. A step's place is its version: reordering or removing one would make
// existing databases skip or repeat work, and an edit to a step never reaches a database that has
// already run it.
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// The order here is a contract: ReadChallenge reads these fifteen columns by position 0 to 14, and
// BindChallenge binds values in the same order. A new column has to be added to all three, to the
// placeholders of kPutOwnerless and to the update list of kPutOwned.
constexpr const char* kChallengeColumns =
    "name, facebook_id, tank_id, skin, gun_level, engine_level, armor_level, tank_level, booster_id, "
    "booster_count, booster_level, rating, actual_rating, country_code, is_vip";

// Wall-clock time in whole seconds, so two rows written in the same second carry equal stamps;
// queries that sort by time need a second key to break such ties.
int64_t NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// BEGIN IMMEDIATE takes the write lock up front, so a read-then-write never deadlocks
// against another writer; rolls back unless committed.
class WriteTransaction {
 public:
  // Waits for another writer up to the connection's busy timeout, then throws. In that case no
  // transaction was begun and, as the object was never built, the destructor does not run either.
  explicit WriteTransaction(SQLite::Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
  // Covers both an early return and an exception between BEGIN and COMMIT. Errors are swallowed
  // because a throw from a destructor during unwinding would end the process; SQLite may also have
  // rolled back by itself already, which makes this ROLLBACK fail.
  ~WriteTransaction() {
    if (!done_) {
      try {
        db_.exec("ROLLBACK");
      } catch (...) {
      }
    }
  }
  void Commit() {
    db_.exec("COMMIT");
    // Set only after COMMIT has succeeded: if it throws, the destructor still rolls back and the
    // connection does not go back to the pool with a transaction open.
    done_ = true;
  }

 private:
  SQLite::Database& db_;
  bool done_ = false;
};

// The statement must already stand on a row, and its SELECT must list kChallengeColumns first and
// in order. Text is copied out, so the result outlives the statement's reset.
Challenge ReadChallenge(SQLite::Statement& q) {
  Challenge c;
  c.name = q.getColumn(0).getString();
  c.facebookId = q.getColumn(1).getString();
  c.tankId = q.getColumn(2).getString();
  c.skin = q.getColumn(3).getInt();
  c.gunLevel = q.getColumn(4).getInt();
  c.engineLevel = q.getColumn(5).getInt();
  c.armorLevel = q.getColumn(6).getInt();
  c.tankLevel = q.getColumn(7).getInt();
  c.boosterId = q.getColumn(8).getString();
  c.boosterCount = q.getColumn(9).getInt();
  c.boosterLevel = q.getColumn(10).getInt();
  c.rating = q.getColumn(11).getInt();
  c.actualRating = q.getColumn(12).getInt();
  c.countryCode = q.getColumn(13).getString();
  c.isVip = q.getColumn(14).getInt() != 0;
  return c;
}

// `first` is the parameter number of the name. SQLite counts parameters from 1 but result columns
// from 0, so with first = 4 this fills parameters 4 to 18, while ReadChallenge reads columns 0 to
// 14.
void BindChallenge(SQLite::Statement& q, int first, const Challenge& c) {
  q.bind(first + 0, c.name);
  q.bind(first + 1, c.facebookId);
  q.bind(first + 2, c.tankId);
  q.bind(first + 3, c.skin);
  q.bind(first + 4, c.gunLevel);
  q.bind(first + 5, c.engineLevel);
  q.bind(first + 6, c.armorLevel);
  q.bind(first + 7, c.tankLevel);
  q.bind(first + 8, c.boosterId);
  q.bind(first + 9, c.boosterCount);
  q.bind(first + 10, c.boosterLevel);
  q.bind(first + 11, c.rating);
  q.bind(first + 12, c.actualRating);
  q.bind(first + 13, c.countryCode);
  q.bind(first + 14, c.isVip ? 1 : 0);
}

// One pooled connection with the statements it has prepared, kept for its life: preparing
// costs more than most of the queries it runs.
class Connection {
 public:
  // NOMUTEX drops SQLite's own lock on the connection, so only one thread at a time may use it or
  // its statements; each storage method keeps to this by borrowing a connection for the length of
  // the call.
  explicit Connection(const std::string& path)
      : db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX) {
    db_.setBusyTimeout(10000);
    db_.exec("PRAGMA journal_mode=WAL");
    // In WAL mode this skips the disk sync on each commit: a power cut may lose the latest commits
    // but does not corrupt the file.
    db_.exec("PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection and ignores a change inside a transaction, so it is
    // made here. Without it, deleting a session would leave its session_providers row behind, as
    // ON DELETE CASCADE would do nothing.
    db_.exec("PRAGMA foreign_keys=ON");
    db_.exec("PRAGMA temp_store=MEMORY");
  }
  SQLite::Database& Db() { return db_; }

  // A prepared statement, reset when the use ends: a statement left mid-result would hold
  // its read transaction open, and later reads on this connection would see old data.
  class Use {
   public:
    explicit Use(SQLite::Statement& q) : q_(q) {}
    ~Use() {
      // After a failed step, reset reports the same error again; it is dropped here because the
      // first exception is already on its way to the caller.
      try {
        q_.reset();
        q_.clearBindings();
      } catch (...) {
      }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    SQLite::Statement* operator->() { return &q_; }
    SQLite::Statement& operator*() { return q_; }

   private:
    SQLite::Statement& q_;
  };

  /// `sql` must outlive the connection (a literal): it is the cache key.
  Use Prepare(const char* sql) {
    // The key is the pointer, not the text: equal SQL at two addresses is simply prepared twice.
    // Each text has one statement per connection, so two Uses of it must not be alive at once, or
    // they would share bindings and position.
    auto& q = statements_[sql];
    // If preparing throws, the entry stays null and the next call tries again.
    if (!q) q = std::make_unique<SQLite::Statement>(db_, sql);
    return Use(*q);
  }

 private:
  // Declared before the statements so that it is destroyed after them: they must be finalised
  // while the database is still open.
  SQLite::Database db_;
  std::unordered_map<const char*, std::unique_ptr<SQLite::Statement>> statements_;
};

// Eighteen placeholders: owner, mode and time, then the fifteen challenge columns from parameter 4
// on.
const std::string kPutOwnerless = std::string("INSERT INTO challenges (owner_id, versus_mode, updated_at, ") +
                                  kChallengeColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Built from kPutOwnerless, which must stay defined above it, since these constants are
// initialised in order of definition. The conflict target is the table's UNIQUE (owner_id,
// versus_mode) constraint.
const std::string kPutOwned =
    kPutOwnerless +
    " ON CONFLICT (owner_id, versus_mode) DO UPDATE SET updated_at = excluded.updated_at, name = excluded.name, "
    "facebook_id = excluded.facebook_id, tank_id = excluded.tank_id, skin = excluded.skin, "
    "gun_level = excluded.gun_level, engine_level = excluded.engine_level, armor_level = excluded.armor_level, "
    "tank_level = excluded.tank_level, booster_id = excluded.booster_id, "
    "booster_count = excluded.booster_count, booster_level = excluded.booster_level, "
    "rating = excluded.rating, actual_rating = excluded.actual_rating, country_code = excluded.country_code, "
    "is_vip = excluded.is_vip";
// The IS NULL test is needed because comparing NULL with <> gives NULL, which would silently leave
// out all ownerless records.
const std::string kFindWindow = std::string("SELECT ") + kChallengeColumns +
                                " FROM challenges WHERE rating BETWEEN ? AND ? AND (owner_id IS NULL OR owner_id <> ?)"
                                " ORDER BY random() LIMIT ?";
// Sorts by distance, then at random: for a rating of 100, rows at 90 and 110 are equally near and
// either may come first. The distance is computed per row, so the rating index cannot spare a pass
// over the table.
const std::string kFindNearest = std::string("SELECT ") + kChallengeColumns +
                                 " FROM challenges WHERE owner_id IS NULL OR owner_id <> ?"
                                 " ORDER BY abs(rating - ?), random() LIMIT ?";

// The database holds every player's sessions and saves: only the server's own user reads it.
void CreatePrivately(const std::string& path) {
  // An empty path, an in-memory database and a file: URI do not name a plain file to create here,
  // so they are left to SQLite.
  if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
  // Must run before this storage opens its connections: SQLite gives the WAL and shared-memory
  // files the permissions of the main file, and closing any descriptor of a file drops the
  // process's POSIX locks on it. A failed open is ignored, leaving SQLite to report the problem.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The mode given to open applies only to a file it creates; the fchmod also narrows one that was
  // already there.
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
}

// Call it inside a WriteTransaction: a step and its version row then land together, and a second
// process starting at the same time waits, then finds the work done.
void Migrate(SQLite::Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  // A new database has no rows, so max is NULL and coalesce turns it into 0, which runs every
  // step.
  const int have = db.execAndGet("SELECT coalesce(max(version), 0) FROM schema_version").getInt();
  if (have > kSchemaVersion)
    throw std::runtime_error("the database's schema (version " + std::to_string(have) + ") is newer than this server's (" +
                             std::to_string(kSchemaVersion) + ")");
  // `step` counts from 0 and versions from 1: a database at version 1 runs kMigrations[1] and
  // kMigrations[2], and records versions 2 and 3.
  for (int step = have; step < kSchemaVersion; ++step) {
    db.exec(kMigrations[step]);
    SQLite::Statement done(db, "INSERT INTO schema_version (version) VALUES (?)");
    done.bind(1, step + 1);
    done.exec();
  }
}

// Each method borrows a connection first, then opens its transaction if it needs one, then its
// statements. Destruction runs backwards, so statements are reset and an unfinished transaction is
// rolled back before the connection returns to the pool; keep that order of declaration.
class SqliteStorage final : public Storage {
 public:
  // The comma expression makes CreatePrivately run before the pool is constructed and so before
  // any connection can create the file with wider permissions. All pending migrations share one
  // transaction: if one fails, none of them is kept.
  SqliteStorage(const std::string& path, int connections)
      : pool_((CreatePrivately(path), connections), [path] { return std::make_unique<Connection>(path); }) {
    auto db = pool_.Borrow();
    WriteTransaction tx(db->Db());
    Migrate(db->Db());
    tx.Commit();
  }

  IdentityBinding BindIdentity(std::string_view provider, std::string_view subject, std::string_view credentialHash,
                               std::optional<int64_t> linkTo) override {
    auto db = pool_.Borrow();
    WriteTransaction tx(db->Db());
    // An existing binding wins: `linkTo` and the given hash are ignored, even if the identity
    // belongs to another player, so the caller has to compare what comes back. Returning here
    // rolls back a transaction that wrote nothing.
    if (auto found = Find(*db, provider, subject)) return *found;
    int64_t player = 0;
    if (linkTo) {
      // Not looked up first; the foreign key on identities rejects a player that does not exist,
      // and the insert below throws.
      player = *linkTo;
    } else {
      auto ins = db->Prepare("INSERT INTO players (created_at) VALUES (?)");
      ins->bind(1, static_cast<int64_t>(NowUnix()));
      ins->exec();
      // SQLite keeps this value per connection, so inserts made by other threads on their own
      // connections cannot change it.
      player = db->Db().getLastInsertRowid();
    }
    auto q = db->Prepare("INSERT INTO identities (provider, subject, player_id, credential_hash) VALUES (?, ?, ?, ?)");
    q->bind(1, std::string(provider));
    q->bind(2, std::string(subject));
    q->bind(3, static_cast<int64_t>(player));
    q->bind(4, std::string(credentialHash));
    q->exec();
    tx.Commit();
    return {player, std::string(credentialHash), true};
  }

  std::optional<IdentityBinding> FindIdentity(std::string_view provider, std::string_view subject) override {
    auto db = pool_.Borrow();
    return Find(*db, provider, subject);
  }

  void UnbindIdentities(int64_t playerId, std::string_view provider) override {
    auto db = pool_.Borrow();
    WriteTransaction tx(db->Db());
    {
      // The matching session_providers rows go by cascade. Sessions created with an empty provider
      // have no such row and therefore survive, as do the player and their save.
      auto q = db->Prepare(
          "DELETE FROM sessions WHERE player_id = ? AND sequence IN "
          "(SELECT sequence FROM session_providers WHERE provider = ?)");
      q->bind(1, static_cast<int64_t>(playerId));
      q->bind(2, std::string(provider));
      q->exec();
    }
    {
      auto q = db->Prepare("DELETE FROM identities WHERE player_id = ? AND provider = ?");
      q->bind(1, static_cast<int64_t>(playerId));
      q->bind(2, std::string(provider));
      q->exec();
    }
    tx.Commit();
  }

  int64_t CreateSession(int64_t playerId, std::string_view tokenHash, int64_t expiresAtUnix,
                        std::string_view provider) override {
    auto db = pool_.Borrow();
    // Two inserts must succeed or fail together when there is a provider; without one, the single
    // INSERT is atomic by itself and needs no explicit transaction.
    std::optional<WriteTransaction> tx;
    if (!provider.empty()) tx.emplace(db->Db());
    int64_t sequence = 0;
    {
      auto q = db->Prepare("INSERT INTO sessions (token_hash, player_id, expires_at) VALUES (?, ?, ?)");
      q->bind(1, std::string(tokenHash));
      q->bind(2, static_cast<int64_t>(playerId));
      q->bind(3, static_cast<int64_t>(expiresAtUnix));
      q->exec();
      sequence = db->Db().getLastInsertRowid();
    }
    if (tx) {
      auto q = db->Prepare("INSERT INTO session_providers (sequence, provider) VALUES (?, ?)");
      q->bind(1, static_cast<int64_t>(sequence));
      q->bind(2, std::string(provider));
      q->exec();
      tx->Commit();
    }
    return sequence;
  }

  // An expired session that has not been purged is returned like any other; the caller must check
  // expiresAtUnix.
  std::optional<SessionRecord> FindSession(std::string_view tokenHash) override {
    auto db = pool_.Borrow();
    auto q = db->Prepare("SELECT sequence, player_id, expires_at FROM sessions WHERE token_hash = ?");
    q->bind(1, std::string(tokenHash));
    if (!q->executeStep()) return std::nullopt;
    return SessionRecord{q->getColumn(0).getInt64(), q->getColumn(1).getInt64(), q->getColumn(2).getInt64()};
  }

  void PurgeExpiredSessions(int64_t nowUnix) override {
    auto db = pool_.Borrow();
    // Strictly less: a session expiring exactly at `nowUnix` stays until a later purge.
    auto q = db->Prepare("DELETE FROM sessions WHERE expires_at < ?");
    q->bind(1, static_cast<int64_t>(nowUnix));
    q->exec();
  }

  std::optional<std::string> LoadSave(int64_t playerId) override {
    auto db = pool_.Borrow();
    auto q = db->Prepare("SELECT data FROM saves WHERE player_id = ?");
    q->bind(1, static_cast<int64_t>(playerId));
    // No row gives nullopt, which is distinct from a stored save that is an empty string.
    if (!q->executeStep()) return std::nullopt;
    return q->getColumn(0).getString();
  }

  void StoreSave(int64_t playerId, std::string_view saveData) override {
    auto db = pool_.Borrow();
    auto q = db->Prepare(
        "INSERT INTO saves (player_id, data, updated_at) VALUES (?, ?, ?) "
        "ON CONFLICT (player_id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at");
    q->bind(1, static_cast<int64_t>(playerId));
    q->bind(2, std::string(saveData));
    q->bind(3, static_cast<int64_t>(NowUnix()));
    q->exec();
  }

  void PutChallenge(std::optional<int64_t> owner, int versusMode, const Challenge& c) override {
    auto db = pool_.Borrow();
    // SQLite treats NULLs as distinct in a UNIQUE constraint, so ownerless rows never collide and
    // need no conflict clause. With an owner, a second upload in the same mode overwrites the
    // first in place and keeps its id.
    auto q = db->Prepare(owner ? kPutOwned.c_str() : kPutOwnerless.c_str());
    if (owner)
      q->bind(1, static_cast<int64_t>(*owner));
    else
      q->bind(1);
    q->bind(2, versusMode);
    q->bind(3, static_cast<int64_t>(NowUnix()));
    BindChallenge(*q, 4, c);
    q->exec();
  }

  // Both ends are inclusive, and low above high finds nothing. SQLite reads a negative LIMIT as no
  // limit, so `count` must not be negative.
  std::vector<Challenge> FindChallengesInWindow(int low, int high, int count, int64_t excludeOwner) override {
    auto db = pool_.Borrow();
    auto q = db->Prepare(kFindWindow.c_str());
    q->bind(1, low);
    q->bind(2, high);
    q->bind(3, static_cast<int64_t>(excludeOwner));
    q->bind(4, count);
    std::vector<Challenge> out;
    while (q->executeStep()) out.push_back(ReadChallenge(*q));
    return out;
  }

  std::vector<Challenge> FindNearestChallenges(int rating, int count, int64_t excludeOwner) override {
    auto db = pool_.Borrow();
    auto q = db->Prepare(kFindNearest.c_str());
    // The excluded owner comes first here, unlike in FindChallengesInWindow, because the WHERE
    // clause precedes the ORDER BY that uses the rating.
    q->bind(1, static_cast<int64_t>(excludeOwner));
    q->bind(2, rating);
    q->bind(3, count);
    std::vector<Challenge> out;
    while (q->executeStep()) out.push_back(ReadChallenge(*q));
    return out;
  }

  int64_t CountOwnerlessChallenges() override {
    auto db = pool_.Borrow();
    return db->Db().execAndGet("SELECT count(*) FROM challenges WHERE owner_id IS NULL").getInt64();
  }

  int64_t CountChallenges() override {
    auto db = pool_.Borrow();
    return db->Db().execAndGet("SELECT count(*) FROM challenges").getInt64();
  }

  bool UnlockAchievement(int64_t playerId, std::string_view achievementId) override {
    auto db = pool_.Borrow();
    auto q = db->Prepare(
        "INSERT INTO achievements (player_id, achievement_id, unlocked_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
    q->bind(1, static_cast<int64_t>(playerId));
    q->bind(2, std::string(achievementId));
    q->bind(3, static_cast<int64_t>(NowUnix()));
    // exec returns the number of rows changed: 1 for a new unlock, 0 when the pair was already
    // there. Only the duplicate is tolerated; an unknown player still fails the foreign key and
    // throws.
    return q->exec() > 0;
  }

  std::vector<std::string> ListAchievements(int64_t playerId) override {
    auto db = pool_.Borrow();
    // The rowid breaks ties between achievements unlocked within the same second.
    auto q = db->Prepare("SELECT achievement_id FROM achievements WHERE player_id = ? ORDER BY unlocked_at, rowid");
    q->bind(1, static_cast<int64_t>(playerId));
    std::vector<std::string> ids;
    while (q->executeStep()) ids.push_back(q->getColumn(0).getString());
    return ids;
  }

  // With 500 stored at time 10, a report of 300 at time 20 changes only the name, while 700 stores
  // 700 and time 20. The expressions all see the row as it was before the update, so the order of
  // the assignments does not matter.
  void PutScore(int64_t playerId, std::string_view leaderboardId, std::string_view name, int64_t score) override {
    auto db = pool_.Borrow();
    // A lower score keeps the best one and its time (the earlier of equal scores ranks first).
    auto q = db->Prepare(
        "INSERT INTO scores (leaderboard_id, player_id, name, score, updated_at) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (leaderboard_id, player_id) DO UPDATE SET name = excluded.name, "
        "updated_at = CASE WHEN excluded.score > scores.score THEN excluded.updated_at ELSE scores.updated_at END, "
        "score = max(scores.score, excluded.score)");
    q->bind(1, std::string(leaderboardId));
    q->bind(2, static_cast<int64_t>(playerId));
    q->bind(3, std::string(name));
    q->bind(4, static_cast<int64_t>(score));
    q->bind(5, static_cast<int64_t>(NowUnix()));
    q->exec();
  }

  std::vector<ScoreRecord> TopScores(std::string_view leaderboardId, int count) override {
    auto db = pool_.Borrow();
    // The rank is one more than the number of strictly higher scores, so ties share it: 900, 700,
    // 700, 500 get 1, 2, 2, 4. The time and player id decide only the order of the rows.
    auto q = db->Prepare(
        "SELECT player_id, name, score, (SELECT count(*) FROM scores b WHERE b.leaderboard_id = a.leaderboard_id "
        "AND b.score > a.score) + 1 FROM scores a WHERE leaderboard_id = ? "
        "ORDER BY score DESC, updated_at, player_id LIMIT ?");
    q->bind(1, std::string(leaderboardId));
    q->bind(2, count);
    std::vector<ScoreRecord> rows;
    while (q->executeStep())
      rows.push_back({q->getColumn(0).getInt64(), q->getColumn(1).getString(), q->getColumn(2).getInt64(),
                      q->getColumn(3).getInt()});
    return rows;
  }

  std::optional<ScoreRecord> PlayerScore(std::string_view leaderboardId, int64_t playerId) override {
    auto db = pool_.Borrow();
    // Uses the same rank expression as TopScores; change both together, or a player's own row
    // could disagree with the list.
    auto q = db->Prepare(
        "SELECT player_id, name, score, (SELECT count(*) FROM scores b WHERE b.leaderboard_id = a.leaderboard_id "
        "AND b.score > a.score) + 1 FROM scores a WHERE leaderboard_id = ? AND player_id = ?");
    q->bind(1, std::string(leaderboardId));
    q->bind(2, static_cast<int64_t>(playerId));
    if (!q->executeStep()) return std::nullopt;
    return ScoreRecord{q->getColumn(0).getInt64(), q->getColumn(1).getString(), q->getColumn(2).getInt64(),
                       q->getColumn(3).getInt()};
  }

  // Turns a failure to borrow a connection or to run the query into false, so the caller needs no
  // handler for it.
  bool Ping() override {
    try {
      auto db = pool_.Borrow();
      return db->Db().execAndGet("SELECT 1").getInt() == 1;
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  // Works on the caller's connection rather than borrowing one, so that BindIdentity's lookup
  // happens inside its own write transaction and no other writer can slip in before its insert.
  static std::optional<IdentityBinding> Find(Connection& db, std::string_view provider, std::string_view subject) {
    auto q = db.Prepare("SELECT player_id, credential_hash FROM identities WHERE provider = ? AND subject = ?");
    q->bind(1, std::string(provider));
    q->bind(2, std::string(subject));
    if (!q->executeStep()) return std::nullopt;
    return IdentityBinding{q->getColumn(0).getInt64(), q->getColumn(1).getString(), false};
  }

  ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, int connections) {
  // Memory statistics take one process-wide lock on every allocation, which serialises all
  // request threads; they must be switched off before the library's first use (later calls
  // are refused harmlessly).
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  try {
    return std::make_unique<SqliteStorage>(path, connections);
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot open the SQLite database " + path + ": " + e.what());
  }
}

}  // namespace vt::server
