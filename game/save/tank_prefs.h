#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "game/save/save_store.h"
#include "game/services/date_time.h"

namespace vt {

/// Which of the two alternating save files the next save writes.
enum class SaveLocation : int { Primary = 0, Secondary = 1 };

/// The game's persistent key-value store: one process-wide dictionary of 32-bit integers and
/// texts, written scrambled to two alternating files in the persistent data folder, with a
/// long-term backup beside them. Reads and writes of keys only change memory; callers save.
class TankPrefs {
 public:
  TankPrefs() = delete;

  /// Loads the store with the recovery order (newer alternating file, the other one, the
  /// long-term backup, the legacy file, else empty). Does nothing once a store is loaded.
  static void Initialize();

  static void SetInt(std::string_view key, int value);
  /// The integer (a text is read as a decimal number); the default when absent or not a number.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetString(std::string_view key, std::string value);
  /// The text; the default when absent or empty.
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);

  /// Writes the store to the next save file now. A refused write is silent: the store stays
  /// in memory and the next save tries the same file again.
  static void Save();
  /// Asks for one save a few frames from now (the player data performs it).
  static void SaveAtEndOfFrame();
  /// Saves, then sends the store to the backend when that is safe.
  static void SaveAndSendToCloud(bool forced);
  /// Rewrites the long-term backup when it is missing or older than 5 days.
  static void CheckAndCreateLongtermBackup();
  /// Converts tank keys of the oldest layout once; true if it converted.
  static bool ConvertOldSaveFile();

  /// Cloud copy comparison by tank progress; sets CloudSyncComplete when local is not behind.
  static void CheckCloudSyncStatus();
  /// Replaces the local store by the cloud copy and saves it.
  static void OverrideLocalWithCloudData();

  static bool HasCloudBeenFetched() { return hasCloudBeenFetched_; }
  static void SetHasCloudBeenFetched(bool v) { hasCloudBeenFetched_ = v; }
  static bool CloudSyncComplete() { return cloudSyncComplete_; }
  static void SetCloudSyncComplete(bool v) { cloudSyncComplete_ = v; }
  static bool IsSafeToSendCloud() { return hasCloudBeenFetched_ && cloudSyncComplete_; }
  static bool LocalLoadSucceeded() { return localLoadSucceeded_; }
  static bool IsInitialized() { return isInitialized_; }
  static bool SavingEOF() { return savingEOF_; }
  static void ClearSavingEOF() { savingEOF_ = false; }
  static DateTime CloudFileTime() { return cloudFileTime_; }
  static void SetCloudFileTime(DateTime t) { cloudFileTime_ = t; }
  /// "lastSaved" of the store as a date-time; zero when there is no store or it does not parse.
  static DateTime LocalFileTime();
  static SaveLocation NextSaveLocation() { return nextSaveLocation_; }

  static SaveStore& Data() { return data_; }
  static SaveStore& CloudData() { return cloudData_; }

  static std::filesystem::path SavePath();
  static std::filesystem::path SavePathAlt();
  static std::filesystem::path SavePathBackup();
  static std::filesystem::path LegacySavePath();

  /// Forgets the loaded store and every flag, as at process start (tests, tools).
  static void Reset();

 private:
  static bool ReadFile(const std::filesystem::path& path, SaveStore& out);

  static inline SaveStore data_;
  static inline SaveStore cloudData_;
  static inline bool hasStore_ = false;
  static inline SaveLocation nextSaveLocation_ = SaveLocation::Primary;
  static inline bool hasCloudBeenFetched_ = false;
  static inline bool cloudSyncComplete_ = false;
  static inline bool localLoadSucceeded_ = false;
  static inline bool isInitialized_ = false;
  static inline bool savingEOF_ = false;
  static inline DateTime cloudFileTime_{};
};

}  // namespace vt
