#pragma once
#include <filesystem>
#include <string>

namespace vt::detail {

/// Replaces a file's contents in one step: writes a temporary file beside it (with `mode`),
/// flushes it and renames it over the target. False (errno kept) on failure.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents, unsigned mode);
/// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace vt::detail
