#pragma once
#include <string>
#include <string_view>

namespace vt {

/// The addresses the menus open (assets/config/links.json): the store page, the support
/// mail and the privacy policy. Opening hands them to the system's browser or mail program
/// only where the game runs in a window of its own; tests and headless runs just keep the
/// last address asked for.
struct SettingsLinks {
  static std::string StorePage();
  static std::string SupportMail();
  static std::string PrivacyPolicy();
  static void Open(std::string_view address);
  static inline bool openWithSystem = false;
  static inline std::string lastOpened;
};

}  // namespace vt
