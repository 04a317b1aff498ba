/*
 * Drives the settings and the secret store against real files in a fresh data folder for each
 * test. Values are written, Reload stands in for a restart, and the reads after it have to be
 * answered from disk. A TempDataDir must exist before the first store call, because it is what
 * points the persistent path at the fresh folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/secure_store.h"
#include "temp_dir.h"

namespace vt {
namespace {

// Reads through stream-buffer iterators, so whitespace and newlines are kept. A file that cannot
// be opened gives an empty string, which the JSON parser in the caller rejects by throwing.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Masks off the file-type bits so the result compares directly with an octal mode such as 0600.
// The struct starts zeroed, so a failed stat does not hand back stack garbage.
unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST(DeviceSettings, ValuesSurviveARestartAndDefaultsApplyToMissingKeys) {
  test::TempDataDir dir;
  EXPECT_EQ(DeviceSettings::GetInt("audioOn", 1), 1);
  EXPECT_EQ(DeviceSettings::GetString("facebookId"), "");

  DeviceSettings::SetInt("audioOn", 0);
  DeviceSettings::SetString("facebookId", "fb-123");
  // Set and then deleted before the reload, so the HasKey check further down shows that the
  // deletion reached the disk too.
  DeviceSettings::SetInt("explicitSignOut", 1);
  DeviceSettings::DeleteKey("explicitSignOut");
  // The file is written on every change: a restart sees everything.
  auto onDisk = nlohmann::json::parse(ReadFile(DeviceSettings::FilePath()));
  EXPECT_EQ(onDisk["audioOn"], 0);
  EXPECT_EQ(onDisk["facebookId"], "fb-123");

  DeviceSettings::Reload();
  EXPECT_EQ(DeviceSettings::GetInt("audioOn", 1), 0);
  EXPECT_EQ(DeviceSettings::GetString("facebookId"), "fb-123");
  EXPECT_FALSE(DeviceSettings::HasKey("explicitSignOut"));
  EXPECT_EQ(DeviceSettings::GetInt("explicitSignOut", 7), 7);
  // A text is not an int and the other way round: the default answers.
  EXPECT_EQ(DeviceSettings::GetInt("facebookId", 5), 5);
  EXPECT_EQ(DeviceSettings::GetString("audioOn", "d"), "d");
}

TEST(DeviceSettings, FollowsTheDataFolderAndStartsCleanFromACorruptFile) {
  test::TempDataDir first;
  DeviceSettings::SetInt("level", 3);
  {
    test::TempDataDir second;
    EXPECT_EQ(DeviceSettings::GetInt("level", -1), -1);
    std::ofstream(DeviceSettings::FilePath()) << "{ not json";
    DeviceSettings::Reload();
    // The capture starts after Reload, so the message has to be logged by the read that follows
    // and not by Reload itself.
    LogCapture log;
    EXPECT_EQ(DeviceSettings::GetInt("level", -1), -1);
    EXPECT_TRUE(log.Contains("unreadable"));
    DeviceSettings::SetInt("level", 9);  // replaces the broken file with a good one
    DeviceSettings::Reload();
    EXPECT_EQ(DeviceSettings::GetInt("level", -1), 9);
  }
  // The inner TempDataDir cleared the persistent path when it was destroyed, so it is pointed back
  // by hand. No Reload is called: the settings have to notice the change of folder themselves.
  Paths::SetPersistent(first.path);
  EXPECT_EQ(DeviceSettings::GetInt("level", -1), 3);
}

TEST(SecureStore, ValuesSurviveARestartInAFileOnlyTheOwnerCanRead) {
  test::TempDataDir dir;
  EXPECT_FALSE(SecureStore::Get("sessionTokenKey").has_value());
  ASSERT_TRUE(SecureStore::Set("sessionTokenKey", R"({"sequence":1,"token":"abc"})"));
  ASSERT_TRUE(SecureStore::Set("other", "x"));
  ASSERT_TRUE(SecureStore::Delete("other"));
  // Checked after two sets and a delete, so rewriting the file must keep the mode as well.
  EXPECT_EQ(ModeOf(SecureStore::FilePath()), 0600u);

  SecureStore::Reload();
  EXPECT_EQ(SecureStore::Get("sessionTokenKey").value_or(""), R"({"sequence":1,"token":"abc"})");
  EXPECT_FALSE(SecureStore::Has("other"));
  // An empty text is a value, not an absence (a signed-out token).
  ASSERT_TRUE(SecureStore::Set("sessionTokenKey", ""));
  SecureStore::Reload();
  // The fallback "missing" tells a stored empty text from an absent key, which value_or("") could
  // not.
  EXPECT_EQ(SecureStore::Get("sessionTokenKey").value_or("missing"), "");
}

TEST(SecureStore, AFileOthersCouldReadIsTightenedOnLoad) {
  test::TempDataDir dir;
  // The file is created outside the store and its mode is then set explicitly, so the umask of the
  // run does not decide whether others can read it.
  std::ofstream(SecureStore::FilePath()) << R"({"sessionTokenKey":"t"})";
  ::chmod(SecureStore::FilePath().c_str(), 0644);
  SecureStore::Reload();
  EXPECT_EQ(SecureStore::Get("sessionTokenKey").value_or(""), "t");
  EXPECT_EQ(ModeOf(SecureStore::FilePath()), 0600u);
}

TEST(SecureStore, AFailedWriteIsReportedAndNeverLogsTheValue) {
  test::TempDataDir dir;
  // A folder where the file should be makes every write fail, even for root.
  std::filesystem::create_directories(SecureStore::FilePath());
  SecureStore::Reload();
  LogCapture log;
  EXPECT_FALSE(SecureStore::Set("sessionTokenKey", "top-secret-token"));
  // The key has to appear so that the failure can be traced, while the value must stay out of the
  // log.
  EXPECT_TRUE(log.Contains("sessionTokenKey"));
  EXPECT_FALSE(log.Contains("top-secret-token"));
}

}  // namespace
}  // namespace vt
