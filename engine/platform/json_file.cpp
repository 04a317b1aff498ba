/*
 * Reads files whole and replaces them through a temporary file and a rename, so a reader opening
 * the target gets either the old contents or the new.
 */
#include "engine/platform/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace vt::detail {

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents, unsigned mode) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return false;
  // The umask may have narrowed or a stale temp file widened the mode: set it exactly.
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  const char* p = contents.data();
  size_t left = contents.size();
  // A write may take fewer bytes than asked: of 100 bytes with 60 taken, the loop goes on with the
  // last 40.
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Flushed before the rename, or a crash could leave the target's name on incomplete data.
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace vt::detail
