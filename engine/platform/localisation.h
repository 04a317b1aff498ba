#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

/// Player-facing text by term key. Term tables are assets/i18n/<lang>.json plus any
/// assets/i18n/<lang>/*.json: JSON objects of "Term": "text" (nested objects become
/// "Group/Term"); a term given twice is an error, logged. The current language is the device
/// setting "language" (default "en"). Texts may hold named parameters in braces,
/// "{PLAYER} won!", filled from SetParameter values or from the call's own parameters.
/// A term missing in the current language falls back to English; missing everywhere it
/// shows its key, and either case is logged once per term.
class Localisation {
 public:
  using Parameters = std::map<std::string, std::string, std::less<>>;

  /// Loads the language stored in the device settings, else `fallback`, else the system's
  /// (SystemLanguage). Called lazily too.
  static void Initialise(std::string_view fallback = {});
  /// The language of the system locale (LC_ALL, LC_MESSAGES, then LANG: "de_DE.UTF-8" is
  /// "de") when the game has a term table for it, else "en".
  static std::string SystemLanguage();
  /// Loads assets/i18n/<code>.json and stores the choice; false (nothing changes) if missing.
  static bool SetLanguage(std::string_view code);
  static const std::string& CurrentLanguage();
  using Terms = std::map<std::string, std::string, std::less<>>;
  /// Every term of one language as stored (no fallback, no parameters); empty if missing.
  static Terms LoadTerms(std::string_view code);
  /// The language codes that have a term table.
  static std::vector<std::string> AvailableLanguages();

  static bool HasTerm(std::string_view term);
  /// The text of a term with every known {NAME} filled in.
  static std::string Get(std::string_view term);
  static std::string Get(std::string_view term, const Parameters& parameters);
  /// A value for {name} in every text from now on ("PLAYER" or "{PLAYER}" both name it).
  static void SetParameter(std::string_view name, std::string_view value);
  /// Forgets the value of {name}.
  static void ClearParameter(std::string_view name);
  static void ClearParameters();
  /// Fills {NAME} in any text (unknown names stay as they are).
  static std::string ApplyParameters(std::string_view text, const Parameters& parameters = {});
  /// Forgets loaded tables, parameters and logged misses (tests).
  static void Reset();
};

}  // namespace vt
