#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/component.h"

namespace vt {

/// Shares a screenshot with a text. The desktop has no share sheet: the screenshot (PNG) and
/// the text are saved in the data folder, the text goes on the clipboard, and a notice says
/// where they are.
class NativeShareTool : public Component {
 public:
  std::string ScreenshotName = "screenshot.png";
  std::string TextName = "share.txt";
  /// Shows the notice (its text); set by the front end.
  static inline std::function<void(const std::string&)> showToast;

  /// Captures the screen after this frame is drawn, waits until the file is written and then
  /// shares it with the text.
  void ShareScreenshotWithText(std::string text);
  /// The last share's files (empty before one).
  const std::filesystem::path& SharedScreenshot() const { return sharedScreenshot_; }
  const std::filesystem::path& SharedText() const { return sharedText_; }
  bool Sharing() const { return sharing_; }

 private:
  Routine ShareRoutine(std::filesystem::path path, std::string text);
  void Share(const std::filesystem::path& path, const std::string& text);

  std::filesystem::path sharedScreenshot_, sharedText_;
  bool sharing_ = false;
};

}  // namespace vt
