/*
 * Checks the lookup of translated texts, first against small term tables written to a temporary
 * folder, then against the game's own tables. The fixture points the asset path at that folder and
 * resets Localisation and DeviceSettings, whose state is shared by the whole process, so each test
 * has to start and end with a reset. The tests follow a term from the chosen language to the
 * English fallback and then to its bare key, and the language from the stored setting to the
 * system locale. The last two scan the source code and the shipped tables for missing terms.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/localisation.h"
#include "temp_dir.h"

namespace vt {
namespace {

/// Term tables written by the test, so the cases do not depend on the game's wording.
class LocalisationTest : public ::testing::Test {
 protected:
  // Must stay above assets, which is built from its path; members are initialised in the order
  // they are declared.
  test::TempDataDir data;
  std::filesystem::path assets = data.path / "assets";

  void SetUp() override {
    std::filesystem::create_directories(assets / "i18n");
    std::ofstream(assets / "i18n" / "en.json") << R"({
      "Play": "Play", "Greeting": "Hello {PLAYER}!", "Score": "{PLAYER} scored {SCORE}",
      "OnlyEnglish": "English only", "Menu": {"Title": "Main menu"}})";
    // German leaves out OnlyEnglish and Menu, which gives the fallback to English something to do.
    std::ofstream(assets / "i18n" / "de.json") << R"({
      "Play": "Spielen", "Greeting": "Hallo {PLAYER}!", "Score": "{PLAYER} hat {SCORE} Punkte"})";
    // By now both files are written and closed, since each temporary stream ends with its
    // statement. Only then may the tables be loaded from the new path.
    Paths::SetAssets(assets);
    Localisation::Reset();
    DeviceSettings::Reload();
  }
  void TearDown() override {
    Localisation::Reset();
    // Clears the path so that the asset tests below read the game's tables and not this deleted
    // folder.
    Paths::SetAssets({});
  }
};

TEST_F(LocalisationTest, NamedParametersComeFromTheCallThenFromSetParameter) {
  struct Case {
    const char* term;
    Localisation::Parameters call;
    const char* expected;
  };
  // The name carries its braces here, while the parameters of a call use the bare name; both fill
  // the same placeholder.
  Localisation::SetParameter("{PLAYER}", "Mia");
  const Case cases[] = {
      {"Greeting", {}, "Hello Mia!"},
      {"Greeting", {{"PLAYER", "Ole"}}, "Hello Ole!"},        // the call's own value wins
      {"Score", {{"SCORE", "1200"}}, "Mia scored 1200"},      // both sources in one text
      {"Score", {}, "Mia scored {SCORE}"},                    // unknown names stay visible
      {"Menu/Title", {}, "Main menu"},                        // nested groups
  };
  for (const auto& c : cases) EXPECT_EQ(Localisation::Get(c.term, c.call), c.expected) << c.term;
  Localisation::ClearParameters();
  EXPECT_EQ(Localisation::Get("Greeting"), "Hello {PLAYER}!");
}

TEST_F(LocalisationTest, AMissingTermShowsItsKeyAndIsLoggedOnce) {
  // The capture has to exist before the first lookup, because only that one writes to the log.
  LogCapture log;
  EXPECT_EQ(Localisation::Get("NoSuchTerm"), "NoSuchTerm");
  EXPECT_EQ(Localisation::Get("NoSuchTerm"), "NoSuchTerm");
  EXPECT_EQ(log.Count("NoSuchTerm"), 1);
  EXPECT_FALSE(Localisation::HasTerm("NoSuchTerm"));
}

TEST_F(LocalisationTest, TheChosenLanguageIsStoredAndFallsBackToEnglishPerTerm) {
  EXPECT_EQ(Localisation::CurrentLanguage(), "en");
  ASSERT_TRUE(Localisation::SetLanguage("de"));
  EXPECT_EQ(DeviceSettings::GetString("language"), "de");
  EXPECT_EQ(Localisation::Get("Play"), "Spielen");
  LogCapture log;
  EXPECT_EQ(Localisation::Get("OnlyEnglish"), "English only");
  EXPECT_EQ(Localisation::Get("OnlyEnglish"), "English only");
  // Falling back to English counts as a missing term too: it is logged, but not again for the
  // second lookup.
  EXPECT_EQ(log.Count("OnlyEnglish"), 1);

  // A restart reads the language back from the settings.
  Localisation::Reset();
  // With the loaded state dropped and the settings read again, "de" can only come from what
  // SetLanguage stored.
  DeviceSettings::Reload();
  EXPECT_EQ(Localisation::CurrentLanguage(), "de");
  EXPECT_EQ(Localisation::Get("Play"), "Spielen");
}

TEST_F(LocalisationTest, ALanguageMaySpreadOverFilesInItsFolderAndATwiceGivenTermIsLogged) {
  std::filesystem::create_directories(assets / "i18n" / "de");
  std::ofstream(assets / "i18n" / "de" / "settings.json") << R"({"Settings": {"Title": "Einstellungen"}})";
  std::ofstream(assets / "i18n" / "de" / "shop.json") << R"({"Play": "Los", "Shop": "Laden"})";
  // Starts before SetLanguage because the repeated term is reported while the files are being
  // read.
  LogCapture log;
  ASSERT_TRUE(Localisation::SetLanguage("de"));
  EXPECT_EQ(Localisation::Get("Settings/Title"), "Einstellungen");
  EXPECT_EQ(Localisation::Get("Shop"), "Laden");
  EXPECT_EQ(Localisation::Get("Play"), "Spielen");  // the main file is read first and keeps it
  EXPECT_EQ(log.Count("given twice"), 1);
  // German has both a file and a folder here but is listed once.
  EXPECT_EQ(Localisation::AvailableLanguages(), (std::vector<std::string>{"de", "en"}));
}

TEST_F(LocalisationTest, UnknownOrPathLikeLanguageCodesChangeNothing) {
  ASSERT_TRUE(Localisation::SetLanguage("de"));
  // This file really exists one level above i18n, so "../evil" would find a readable table if the
  // code were simply joined to the path.
  std::ofstream(assets / "evil.json") << R"({"Play": "pwned"})";
  for (const char* code : {"fr", "../evil", "", "de/../en"}) {
    EXPECT_FALSE(Localisation::SetLanguage(code)) << code;
    EXPECT_EQ(Localisation::CurrentLanguage(), "de");
  }
  EXPECT_EQ(Localisation::Get("Play"), "Spielen");
  EXPECT_EQ(Localisation::AvailableLanguages(), (std::vector<std::string>{"de", "en"}));
}

// The game's own tables: every language has every English term and the same parameters.
TEST_F(LocalisationTest, WithNothingChosenTheSystemLocalePicksTheLanguage) {
  struct Case {
    const char *lcAll, *lcMessages, *lang, *expected;
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG: de_AT beats en_GB, and en_US beats both
  // German values. Only the language part counts, so de_DE.UTF-8 gives de, and a language without
  // a table, such as fr, gives English.
  for (const Case& c : {Case{"", "", "de_DE.UTF-8", "de"}, Case{"", "de_AT", "en_GB.UTF-8", "de"},
                        Case{"en_US", "de_DE", "de_DE", "en"}, Case{"", "", "C.UTF-8", "en"},
                        Case{"", "", "fr_FR.UTF-8", "en"}, Case{"", "", "", "en"}}) {
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LC_MESSAGES", c.lcMessages, 1);
    setenv("LANG", c.lang, 1);
    Localisation::Reset();
    // Removes any stored language, which would otherwise win over the locale under test.
    DeviceSettings::DeleteAll();
    Localisation::Initialise();
    EXPECT_EQ(Localisation::CurrentLanguage(), c.expected) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
  }
  // A language the player chose wins over the locale.
  setenv("LANG", "de_DE.UTF-8", 1);
  Localisation::Reset();
  ASSERT_TRUE(Localisation::SetLanguage("en"));
  // The second reset forgets the language in memory but not the stored choice. LANG asks for
  // German, so "en" can only come from the setting.
  Localisation::Reset();
  Localisation::Initialise();
  EXPECT_EQ(Localisation::CurrentLanguage(), "en");
  // The environment belongs to the whole process, so the values set here are removed for the tests
  // that follow.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

// Every term the code asks for by name exists in English (and so, by the test below, in
// every shipped language).
TEST(LocalisationAssets, EveryTermTheCodeAsksForExists) {
  const auto root = std::filesystem::path(VT_SOURCE_DIR);
  const auto en = Localisation::LoadTerms("en");
  // Finds only keys written as a literal right after the bracket, even on the next line:
  // Localisation::Get("Play") yields Play. A key held in a variable is not seen, so this test says
  // nothing about it.
  const std::regex asked(R"re(Localisation::Get\(\s*"([^"]+)")re");
  int found = 0;
  for (const char* folder : {"game", "engine", "apps"}) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      std::ifstream file(e.path());
      // The matches point into this string, so it has to be a named object that outlives the loop.
      const std::string text((std::istreambuf_iterator<char>(file)), {});
      for (std::sregex_iterator m(text.begin(), text.end(), asked), end; m != end; ++m) {
        ++found;
        EXPECT_TRUE(en.contains((*m)[1].str())) << e.path() << " asks for \"" << (*m)[1] << "\", which English lacks";
      }
    }
  }
  // Without this the test would also pass if the pattern no longer matched anything.
  EXPECT_GT(found, 0);
}

TEST(LocalisationAssets, EveryLanguageHasEveryEnglishTermWithItsParameters) {
  // Collects the placeholders with their braces: in "Hello {PLAYER}!" they open at 6 and close at
  // 13, so 8 characters are taken. Sorting lets a translation use them in another order, while
  // repeats still count.
  auto params = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = text.find('{'); i != std::string::npos; i = text.find('{', i + 1))
      out.push_back(text.substr(i, text.find('}', i) - i + 1));
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto en = Localisation::LoadTerms("en");
  int languages = 0;
  for (const auto& code : Localisation::AvailableLanguages()) {
    if (code == "en") continue;
    ++languages;
    const auto other = Localisation::LoadTerms(code);
    // The check runs from English outwards, so a term that only the other language has is not
    // reported.
    for (const auto& [key, text] : en) {
      auto it = other.find(key);
      // Stops the test here, because the next line reads through the iterator.
      ASSERT_TRUE(it != other.end()) << code << " lacks " << key;
      EXPECT_EQ(params(it->second), params(text)) << code << " " << key;
    }
  }
  // Fails if English is the only language found, since the loop would then have compared nothing.
  EXPECT_GE(languages, 1);
}

}  // namespace
}  // namespace vt
