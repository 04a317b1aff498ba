#include "game/save/tank_prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <iterator>
#include <mutex>

#include "engine/core/log.h"
#include "engine/platform/paths.h"
#include "game/save/old_layout.h"
#include "game/save/player_data_manager.h"
#include "game/save/save_codec.h"
#include "game/save/save_settings.h"
#include "game/services/services.h"

namespace vt {
namespace fs = std::filesystem;

namespace {
// Serialises reading and writing the save files.
std::mutex gFileLock;

// Writes through a temporary file that is synced and renamed onto the target, so the target
// holds either its old bytes or all of the new ones, whatever happens half-way.
// Returns 0, or the errno of the step that failed.
int WriteFileDurably(const fs::path& path, const std::string& bytes) {
  const std::string target = path.string();
  const std::string temp = target + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  const char* p = bytes.data();
  size_t left = bytes.size();
  int error = 0;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return error;
  }
  // The rename itself lives in the folder; sync it so it survives a power cut too.
  if (int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

// Loading trusts the newer of the two files, so the one just written must look newer than the
// other even when both fall in one tick of the file system's clock or the clock stepped back.
void MakeNewerThan(const fs::path& written, const fs::path& other) {
  std::error_code e1, e2;
  const auto mine = fs::last_write_time(written, e1);
  const auto theirs = fs::last_write_time(other, e2);
  if (e1 || e2 || mine > theirs) return;
  fs::last_write_time(written, theirs + std::chrono::microseconds(1), e1);
}

// A save of every key the game has ever had is well under a megabyte; anything far larger is
// not a save, and reading it whole would stall start-up and eat memory.
constexpr off_t kMaxSaveFileBytes = 16 << 20;
constexpr const char* kNoFile = "there is no file";

// The whole file, or why not: a path that is not a regular file (a directory, a FIFO, a
// device), one over the cap and any read error all count as unreadable. Opened without
// blocking, so a FIFO with no writer cannot hang start-up.
std::optional<std::string> ReadWholeFile(const fs::path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? kNoFile : std::string("cannot open it: ") + std::strerror(errno);
  struct stat st {};
  std::optional<std::string> why;
  if (::fstat(fd, &st) != 0) {
    why = std::string("cannot examine it: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
  } else if (st.st_size > kMaxSaveFileBytes) {
    why = "it is " + std::to_string(st.st_size) + " bytes, far more than any save";
  } else {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::string("reading failed: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;  // shrank while read: take what is there
      got += static_cast<size_t>(n);
    }
    out.resize(got);
  }
  ::close(fd);
  if (why) out.clear();
  return why;
}

std::optional<int> ParseDecimal(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// The tank keys compared against the cloud copy, in this order.
constexpr const char* kCloudCompareKeys[] = {
    "tank1_unlocked", "tank2_unlocked", "tank3_unlocked", "tank4_unlocked", "tank5_unlocked", "tank6_unlocked",
    "tank7_unlocked", "tank8_unlocked", "tank0Cards",     "tank1Cards",     "tank2Cards",     "tank3Cards",
    "tank4Cards",     "tank5Cards",     "tank6Cards",     "tank7Cards",     "tank8Cards"};

int IntOf(const SaveValue& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  return ParseDecimal(std::get<std::string>(v)).value_or(0);
}
}  // namespace

fs::path TankPrefs::SavePath() { return fs::path(Paths::Persistent().string() + "/vtrsavedata"); }
fs::path TankPrefs::SavePathAlt() { return fs::path(Paths::Persistent().string() + "/vtrsavebackup"); }
fs::path TankPrefs::SavePathBackup() { return fs::path(Paths::Persistent().string() + "/vtrsavebackupalt"); }
fs::path TankPrefs::LegacySavePath() { return fs::path(Paths::Persistent().string() + "/vtrsavegame"); }

bool TankPrefs::ReadFile(const fs::path& path, SaveStore& out) {
  std::lock_guard lock(gFileLock);
  localLoadSucceeded_ = true;
  std::optional<SaveStore> store;
  std::optional<std::string> why;
  try {
    std::string bytes;
    why = ReadWholeFile(path, bytes);
    if (!why) {
      store = SaveCodec::DecodeFile(bytes, SaveSettings::Get().keys);
      if (!store) why = "it does not hold a save";
    }
  } catch (const std::exception& e) {  // out of memory on a hostile file: unreadable too
    store.reset();
    why = std::string("reading failed: ") + e.what();
  }
  if (!store) {
    // The player is never told (the next file is tried); whoever looks into a lost save is.
    if (*why == kNoFile)
      Log::Info("save: {} is not there; trying the next file", path.string());
    else
      Log::Warn("save: {} is unreadable ({}); trying the next file", path.string(), *why);
    localLoadSucceeded_ = false;
    return false;
  }
  out = std::move(*store);
  return true;
}

void TankPrefs::Initialize() {
  if (hasStore_) {
    isInitialized_ = true;
    return;
  }
  SaveStore store;
  bool loaded = false;
  const fs::path primary = SavePath(), secondary = SavePathAlt();
  {
    std::error_code e1, e2;
    const bool both = fs::exists(primary, e1) && fs::exists(secondary, e2);
    if (both) {
      const auto tp = fs::last_write_time(primary, e1);
      const auto ts = fs::last_write_time(secondary, e2);
      if (!e1 && !e2 && ts > tp) {
        nextSaveLocation_ = SaveLocation::Primary;
        loaded = ReadFile(secondary, store);
      }
    }
  }
  if (!loaded) {
    nextSaveLocation_ = SaveLocation::Secondary;
    loaded = ReadFile(primary, store);
  }
  if (!loaded) {
    nextSaveLocation_ = SaveLocation::Primary;
    loaded = ReadFile(secondary, store);
  }
  if (!loaded) loaded = ReadFile(SavePathBackup(), store);
  bool fromLegacy = false;
  if (!loaded) fromLegacy = loaded = ReadFile(LegacySavePath(), store);
  data_ = loaded ? std::move(store) : SaveStore{};
  hasStore_ = true;
  if (fromLegacy) ConvertOldSaveFile();
  isInitialized_ = true;
}

void TankPrefs::SetInt(std::string_view key, int value) { data_.Set(key, static_cast<int32_t>(value)); }

int TankPrefs::GetInt(std::string_view key, int defaultValue) {
  const SaveValue* v = data_.Find(key);
  if (!v) return defaultValue;
  if (const auto* i = std::get_if<int32_t>(v)) return *i;
  return ParseDecimal(std::get<std::string>(*v)).value_or(defaultValue);
}

void TankPrefs::SetString(std::string_view key, std::string value) { data_.Set(key, std::move(value)); }

std::string TankPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  const SaveValue* v = data_.Find(key);
  if (!v) return std::string(defaultValue);
  if (const auto* i = std::get_if<int32_t>(v)) return std::to_string(*i);
  const auto& s = std::get<std::string>(*v);
  return s.empty() ? std::string(defaultValue) : s;
}

bool TankPrefs::HasKey(std::string_view key) { return data_.Contains(key); }
void TankPrefs::DeleteKey(std::string_view key) { data_.Remove(key); }

void TankPrefs::Save() {
  std::lock_guard lock(gFileLock);
  data_.Set("lastSaved", GameClock::Now().ToGeneralString());
  const auto& keys = SaveSettings::Get().keys;
  if (!keys.Valid()) return;  // never write a file that this build could not read back
  const std::string bytes = SaveCodec::EncodeFile(data_, keys);
  const bool primary = nextSaveLocation_ == SaveLocation::Primary;
  const fs::path path = primary ? SavePath() : SavePathAlt();
  const fs::path other = primary ? SavePathAlt() : SavePath();
  const int error = WriteFileDurably(path, bytes);
  if (error == 0) {
    MakeNewerThan(path, other);
    nextSaveLocation_ = primary ? SaveLocation::Secondary : SaveLocation::Primary;
    return;
  }
  // This location cannot take the save (a directory in its place, a read-only folder, a full
  // disk): the other file is the newer one after this, so the progress is kept there. Writing
  // goes through a temporary file, so the other file is never left half-written.
  Log::Warn("save: cannot write {} ({}); saving to {} instead", path.string(), std::strerror(error), other.string());
  const int otherError = WriteFileDurably(other, bytes);
  if (otherError == 0) {
    MakeNewerThan(other, path);
    return;  // the next save tries the failing location again, then falls back again
  }
  Log::Warn("save: cannot write {} either ({}); the progress stays in memory until a save lands", other.string(),
            std::strerror(otherError));
}

void TankPrefs::SaveAtEndOfFrame() {
  if (!savingEOF_) savingEOF_ = true;
}

void TankPrefs::SaveAndSendToCloud(bool forced) {
  if (forced) {
    hasCloudBeenFetched_ = true;
    cloudSyncComplete_ = true;
  }
  Save();
  if (!IsSafeToSendCloud()) return;
  data_.Set("localEncrypted", 1);
  cloudData_ = data_;
  Services::CloudSave().Upload(SaveCodec::EncodeCloudText(cloudData_), [](bool ok) { cloudSyncComplete_ = ok; });
}

void TankPrefs::CheckAndCreateLongtermBackup() {
  if (!localLoadSucceeded_ || !PlayerDataManager::BeenInAppBefore()) return;
  const fs::path path = SavePathBackup();
  std::error_code ec;
  if (fs::exists(path, ec)) {
    const auto written = fs::last_write_time(path, ec);
    if (ec) return;
    if (!(written + std::chrono::hours(24 * 5) < fs::file_time_type::clock::now())) return;
  }
  const auto& keys = SaveSettings::Get().keys;
  if (keys.Valid() && WriteFileDurably(path, SaveCodec::EncodeFile(data_, keys)) != 0)
    Log::Warn("save: cannot refresh the long-term backup {}", path.string());
}

bool TankPrefs::ConvertOldSaveFile() {
  if (GetInt("saveFileConverted") == 1) return false;
  ConvertOldTankKeys();
  SetInt("saveFileConverted", 1);
  Save();
  return true;
}

void TankPrefs::CheckCloudSyncStatus() {
  if (!hasCloudBeenFetched_) return;
  for (const char* key : kCloudCompareKeys) {
    const SaveValue* cloud = cloudData_.Find(key);
    const SaveValue* local = data_.Find(key);
    if (cloud && (!local || IntOf(*local) < IntOf(*cloud))) {
      cloudSyncComplete_ = false;
      return;
    }
  }
  Log::Info("Cloud sync complete!");
  cloudSyncComplete_ = true;
}

void TankPrefs::OverrideLocalWithCloudData() {
  cloudSyncComplete_ = true;
  cloudData_.Remove("localEncrypted");
  data_ = cloudData_;
  hasStore_ = true;
  ConvertOldSaveFile();
  Save();
}

DateTime TankPrefs::LocalFileTime() {
  if (!hasStore_) return {};
  const SaveValue* v = data_.Find("lastSaved");
  if (!v || !std::holds_alternative<std::string>(*v)) return {};
  return DateTime::ParseGeneral(std::get<std::string>(*v)).value_or(DateTime{});
}

void TankPrefs::Reset() {
  std::lock_guard lock(gFileLock);
  data_.Clear();
  cloudData_.Clear();
  hasStore_ = false;
  nextSaveLocation_ = SaveLocation::Primary;
  hasCloudBeenFetched_ = cloudSyncComplete_ = localLoadSucceeded_ = isInitialized_ = savingEOF_ = false;
  cloudFileTime_ = {};
}

}  // namespace vt
