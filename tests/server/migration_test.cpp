// A database written by an older server opens in this one: the missing steps run in order,
// the version is recorded, and everything already stored stays.
#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <iterator>

#include "tests/server/server_fixture.h"

namespace vt::testing {
namespace {

class Migration : public BackendTest {
 protected:
  std::string Fixture() const {
    std::ifstream in(std::filesystem::path(VT_TEST_SOURCE_DIR) / "tests/server/fixtures" / ("old_schema." + GetParam() + ".sql"));
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  void Exec(const std::string& sql) {
    if (GetParam() == "postgresql") {
      pqxx::connection c(database_);
      pqxx::nontransaction w(c);
      w.exec(sql);
    } else {
      SQLite::Database db(database_.substr(std::string("sqlite:").size()), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      db.exec(sql);
    }
  }
  int64_t Query(const std::string& sql) {
    if (GetParam() == "postgresql") {
      pqxx::connection c(database_);
      pqxx::nontransaction w(c);
      return w.exec(sql)[0][0].as<int64_t>();
    }
    SQLite::Database db(database_.substr(std::string("sqlite:").size()), SQLite::OPEN_READONLY);
    return db.execAndGet(sql).getInt64();
  }
};

TEST_P(Migration, AnOldDatabaseOpensMigratesOnceAndKeepsItsData) {
  Exec(Fixture());
  {
    auto storage = server::OpenStorage(database_, 2);
    EXPECT_EQ(storage->LoadSave(1), "QUJD");
    EXPECT_EQ(storage->CountChallenges(), 1);
    auto identity = storage->FindIdentity("device", "c0ffee");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->playerId, 1);
    // The step the old schema lacked works: a session issued now records its provider.
    EXPECT_GT(storage->CreateSession(1, "new-token-hash", 4102444800, "device"), 1);
  }
  EXPECT_EQ(Query("SELECT max(version) FROM schema_version"), 3);
  EXPECT_EQ(Query("SELECT count(*) FROM session_providers"), 1);
  // Opening again runs nothing twice.
  server::OpenStorage(database_, 1);
  EXPECT_EQ(Query("SELECT count(*) FROM schema_version"), 3);
}

TEST_P(Migration, ADatabaseFromANewerServerIsRefused) {
  server::OpenStorage(database_, 1);
  Exec("INSERT INTO schema_version (version) VALUES (99)");
  try {
    server::OpenStorage(database_, 1);
    ADD_FAILURE() << "opened a schema it does not know";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("99"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Migration, ::testing::Values("sqlite", "postgresql"), BackendName);

}  // namespace
}  // namespace vt::testing
