/*
 * Shares a screenshot by saving it with its text and telling the player where. The public call
 * starts a routine that captures at the end of the frame, waits for the file and then hands over
 * to Share; Sharing stays true throughout.
 */
#include "game/platform/native_share_tool.h"

#include <SDL.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/localisation.h"
#include "engine/platform/paths.h"
#include "engine/render/screenshot.h"

namespace vt {

void NativeShareTool::ShareScreenshotWithText(std::string text) {
  const std::filesystem::path path = Paths::Persistent() / ScreenshotName;
  std::error_code ec;
  // An old capture would satisfy the routine's wait at once and be shared in place of the new one.
  // The error code keeps a missing file from throwing.
  std::filesystem::remove(path, ec);
  sharing_ = true;
  StartRoutine(ShareRoutine(path, std::move(text)));
}

Routine NativeShareTool::ShareRoutine(std::filesystem::path path, std::string text) {
  co_await Wait::ForEndOfFrame();
  if (!Screenshot::Save(path)) Log::Warn("share: the screen could not be captured");
  // The capture may land later than the frame; share once the file is there.
  for (int tries = 0; tries < 200 && !std::filesystem::exists(path); ++tries) co_await Wait::SecondsRealtime(0.05f);
  // Reached after at most 200 waits of 0.05 s, about ten seconds, even without a file; the notice
  // then names the text file.
  Share(path, text);
  sharing_ = false;
}

void NativeShareTool::Share(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path textPath = Paths::Persistent() / TextName;
  {
    // The inner scope closes the stream, so the text is written out before its path is announced.
    std::ofstream out(textPath, std::ios::trunc);
    out << text << '\n';
  }
  sharedText_ = textPath;
  sharedScreenshot_ = std::filesystem::exists(path) ? path : std::filesystem::path();
  // Without a video subsystem (headless) SDL has no clipboard; the files are still there.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
    Log::Warn("share: the clipboard refused the text: {}", SDL_GetError());
  const std::string where = sharedScreenshot_.empty() ? textPath.string() : sharedScreenshot_.string();
  if (showToast) showToast(Localisation::Get("ShareSaved", {{"PATH", where}}));
}

}  // namespace vt
