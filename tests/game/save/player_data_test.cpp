/*
 * Checks the player's stored state and the rules for changing it: currency, tank and booster
 * cards, ratings, levels, experience, rewards and saves. Most tests write preference keys
 * directly, call one static PlayerDataManager method, then compare the stored values with the
 * calls noted by the recording services. The PlayerDataObjectTest cases instead run the manager as
 * a component in a headless application, because start-up, deferred saves and periodic uploads
 * advance with frames. Time is partly simulated: the tests move the fixture's now to change the
 * date and run frames to let seconds pass.
 */
#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/platform/device_settings.h"
#include "tests/game/save/player_data_fixture.h"

namespace vt::test {
namespace fs = std::filesystem;
using PDM = PlayerDataManager;

// A refused payment must leave both the balance and the spending total untouched; paying the whole
// balance is allowed.
TEST_F(PlayerDataTest, TakingCoinsAtExactlyTheBalance) {
  TankPrefs::SetInt("coins", 250);
  EXPECT_FALSE(PDM::TakeCoins(251));
  EXPECT_EQ(PDM::GetCoins(), 250);
  EXPECT_EQ(TankPrefs::GetInt("coinsSpent"), 0);
  EXPECT_TRUE(PDM::TakeCoins(250));
  EXPECT_EQ(PDM::GetCoins(), 0);
  EXPECT_EQ(TankPrefs::GetInt("coinsSpent"), 250);
  EXPECT_TRUE(fs::exists(dir / "vtrsavedata"));  // a payment saves
  EXPECT_FALSE(PDM::TakeCoins(1));
  EXPECT_FALSE(PDM::TakeGems(1));
}

// A milestone counts when the total was below it before the payment and is at or above it
// afterwards. From 900, paying 5100 gives 6000, which passes 1000 and 5000; from 1000, paying 10
// passes nothing.
TEST_F(PlayerDataTest, SpendingMilestonesAreReportedOnceEachAsTheyAreCrossed) {
  struct Case {
    const char* name;
    bool gems;
    int spentBefore, pay;
    std::vector<std::string> reports;
  } cases[] = {
      {"900 to 6000 crosses 1000 and 5000", false, 900, 5100, {"Attribution(CoinsSpent,1000)", "Attribution(CoinsSpent,5000)"}},
      {"landing exactly on a milestone reports it", false, 0, 1000, {"Attribution(CoinsSpent,1000)"}},
      {"starting on a milestone does not report it again", false, 1000, 10, {}},
      {"gems 40 to 300 crosses 50 and 250", true, 40, 260, {"Attribution(GemsSpent,50)", "Attribution(GemsSpent,250)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder keeps adding lines, and the comparison below needs those of this case alone.
    Recorded().calls.Clear();
    TankPrefs::SetInt(c.gems ? "gemsSpent" : "coinsSpent", c.spentBefore);
    // The balance is exactly the price, so the payment goes through and only the spending total
    // matters.
    TankPrefs::SetInt(c.gems ? "gems" : "coins", c.pay);
    EXPECT_TRUE(c.gems ? PDM::TakeGems(c.pay) : PDM::TakeCoins(c.pay));
    EXPECT_EQ(Recorded().calls.Lines(), c.reports);
  }
}

TEST_F(PlayerDataTest, OnTransactionRunsSuccessOrFailureOrOpensThePopup) {
  TankPrefs::SetInt("gems", 5);
  int ok = 0, failed = 0;
  PDM::OnTransaction(CurrencyType::Gems, 5, [&] { ++ok; }, [&] { ++failed; });
  PDM::OnTransaction(TransactionCost(CurrencyType::Gems, 1), [&] { ++ok; }, [&] { ++failed; });
  // Without a failure callback, a payment that cannot be made opens the popup instead.
  PDM::OnTransaction(CurrencyType::Coins, 1, [&] { ++ok; });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(PDM::GetGems(), 0);
  EXPECT_TRUE(Recorded().calls.Contains("OpenOutOfCurrencyPopup(Coins)"));
}

TEST_F(PlayerDataTest, TankCardsClampToTheMaximumAndTheFirstCardsUnlockTheTank) {
  const Tank& rare = T(3);  // 14 cards complete it
  EXPECT_TRUE(PDM::IsTankLocked(rare));
  // 20 cards are cut to the 14 a Rare tank can use.
  PDM::AddTankCards(rare, 20, true);
  EXPECT_EQ(PDM::GetTankCardCount(rare), 14);
  EXPECT_TRUE(PDM::HasAllTankCards(rare));
  EXPECT_FALSE(PDM::IsTankLocked(rare));
  EXPECT_EQ(TankPrefs::GetInt("tank3_unlocked"), 1);
  // Unlocking the tank also opens its first paint, while the others stay locked.
  EXPECT_FALSE(PDM::SkinLocked(rare, 0));
  EXPECT_TRUE(PDM::SkinLocked(rare, 1));
  PDM::SetTankCardCount(rare, -5);
  EXPECT_EQ(PDM::GetTankCardCount(rare), 0);
}

TEST_F(PlayerDataTest, UpgradesNeedCoinsAndCardTotalsAndThe15thIsReportedOnce) {
  const Tank& tank = T(0);  // Common: 2 more cards per level, 10 coins each
  PDM::SetTankCardCount(tank, 28);
  TankPrefs::SetInt("coins", 1000);
  // Three upgrades start from 13: the second reaches 15 and is reported, and the third leaves the
  // counter at 15, so the report cannot come again.
  TankPrefs::SetInt("levelUpCount", 13);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(PDM::BuyTankUpgrade(tank));
  EXPECT_EQ(PDM::GetTankUpgradeLevel(tank), 3);
  EXPECT_EQ(PDM::GetCoins(), 970);
  EXPECT_EQ(PDM::GetTankCardCount(tank), 28);  // cards are never spent
  EXPECT_EQ(Recorded().calls.Count("Attribution(TankUpgraded,15)"), 1);
  EXPECT_EQ(TankPrefs::GetInt("levelUpCount"), 15);
  EXPECT_TRUE(Recorded().calls.Contains("LeveledUpTank(tank0,3)"));

  PDM::SetTankCardCount(tank, 7);  // level 3 needs a total of 8
  EXPECT_FALSE(PDM::BuyTankUpgrade(tank));
  PDM::SetTankCardCount(tank, 28);
  // At the top level neither cards nor coins are short, so the refusal comes from the level alone,
  // and no coins may be taken.
  PDM::SetTankUpgradeLevel(tank, 14);
  const int coins = PDM::GetCoins();
  EXPECT_FALSE(PDM::BuyTankUpgrade(tank));
  EXPECT_EQ(PDM::GetCoins(), coins);
}

TEST_F(PlayerDataTest, BuyTankOnlyTheFirstUnownedTankIsBuyableWithCoins) {
  // Owning tank0 makes tank1 the first tank without cards, and so the only one of the two on offer
  // for coins.
  PDM::SetTankCardCount(T(0), 1);
  EXPECT_TRUE(PDM::IsTankBuyableWithCoins(T(1)));
  EXPECT_FALSE(PDM::IsTankBuyableWithCoins(T(2)));
  PDM::SetTankCardCount(T(1), 2);
  TankPrefs::SetInt("coins", 10);
  EXPECT_TRUE(PDM::BuyTank(T(1)));
  EXPECT_EQ(TankPrefs::GetInt("tank1_unlocked"), 1);
  EXPECT_FALSE(PDM::BuyTank(T(2)));  // no cards, no coins
}

// Adding the first cards stores a "not seen" mark, which is why a booster that was never given any
// counts as seen.
TEST_F(PlayerDataTest, BoosterCardsMarkNewBoostersAndStopAtTheLastRequirement) {
  PDM::AddBoosterCards("booster0a", 3);
  EXPECT_FALSE(PDM::GetBoosterSeen("booster0a"));
  EXPECT_TRUE(PDM::GetBoosterSeen("booster0b"));  // no key: seen
  // 3 + 100 is cut to 16, the last card requirement.
  PDM::AddBoosterCards("booster0a", 100);
  EXPECT_EQ(PDM::GetBoosterCardCount("booster0a"), 16);
  const Booster& b = PDM::GetBooster("booster0a");
  EXPECT_EQ(b.Count, 16);
  // At level 0 the two counts are the first two requirements, 2 and 4.
  EXPECT_EQ(b.NextLevelCount, 4);
  EXPECT_EQ(b.ThisLevelCount, 2);
  EXPECT_EQ(b.MaxCount, 16);

  TankPrefs::SetInt("coins", 1000);
  // The three upgrades cost 100, 200 and 300 coins, which leaves 400 of the 1000.
  EXPECT_TRUE(PDM::BuyBooster("booster0a"));
  EXPECT_TRUE(PDM::BuyBooster("booster0a"));
  EXPECT_TRUE(PDM::BuyBooster("booster0a"));
  EXPECT_EQ(PDM::GetBoosterLevel("booster0a"), 3);
  EXPECT_FALSE(PDM::BuyBooster("booster0a"));  // the last level
  EXPECT_EQ(PDM::GetCoins(), 400);
  EXPECT_TRUE(PDM::GetBooster("booster0a").MaxLevel);
  EXPECT_TRUE(Recorded().calls.Contains("BoughtWithSoftCurrency(booster,booster0a,100)"));
  EXPECT_TRUE(Recorded().calls.Contains("BoosterUpgraded(booster0a,2)"));
}

// Selection needs cards for the tank and for the booster, and returns true only when it changes
// the stored choice.
TEST_F(PlayerDataTest, SelectingABooster) {
  EXPECT_FALSE(PDM::SetSelectedBooster(T(0), "booster0a"));  // no tank cards
  PDM::SetTankCardCount(T(0), 1);
  EXPECT_FALSE(PDM::SetSelectedBooster(T(0), "booster0a"));  // no booster cards
  PDM::AddBoosterCards("booster0a", 1);
  EXPECT_TRUE(PDM::SetSelectedBooster(T(0), "booster0a"));
  EXPECT_FALSE(PDM::SetSelectedBooster(T(0), "booster0a"));  // already selected
  EXPECT_EQ(PDM::GetSelectedBoosterId(T(0)), "booster0a");
}

// A win adds 30 and a loss takes 20. 290 + 30 stops at the Gold limit of 300, and 10 − 20 stops at
// 0. Each arena mode keeps its rating under its own key.
TEST_F(PlayerDataTest, RatingStaysBetweenZeroAndTheTrophyCap) {
  struct Case {
    GameMode mode;
    const char* key;
    int start;
    bool win;
    int expected;
  } cases[] = {
      {GameMode::Arena, "rating", 290, true, 300},   {GameMode::Arena, "rating", 10, false, 0},
      {GameMode::Arena, "rating", 100, true, 130},   {GameMode::Arena2v2, "rating2v2", 150, false, 130},
      {GameMode::Arena2v2, "rating2v2", 300, true, 300},
  };
  for (const Case& c : cases) {
    TankPrefs::SetInt(c.key, c.start);
    c.win ? PDM::AddWinRating(c.mode) : PDM::AddLoseRating(c.mode);
    EXPECT_EQ(PDM::GetRating(c.mode), c.expected) << c.key << " from " << c.start;
  }
}

TEST_F(PlayerDataTest, WinStreaksExistOnlyInTheArenaModes) {
  PDM::AdvanceWinStreak(GameMode::Arena);
  PDM::AdvanceWinStreak(GameMode::Arena);
  // The reset clears the running streak but not the best one, so one more win gives a streak of 1
  // and a best of 2.
  PDM::ResetWinStreak(GameMode::Arena);
  PDM::AdvanceWinStreak(GameMode::Arena);
  EXPECT_EQ(PDM::GetWinStreak(GameMode::Arena), 1);
  EXPECT_EQ(PDM::GetBestWinStreak(GameMode::Arena), 2);
  PDM::SetWinStreak(GameMode::Arena2v2, -4);
  EXPECT_EQ(PDM::GetWinStreak(GameMode::Arena2v2), 0);
  // An unchanged number of keys shows that a mode without streaks stores nothing at all.
  const size_t keys = TankPrefs::Data().Size();
  PDM::SetWinStreak(GameMode::Classic, 5);
  EXPECT_EQ(TankPrefs::Data().Size(), keys);
  EXPECT_EQ(PDM::GetWinStreak(GameMode::Adventure), 0);
}

TEST_F(PlayerDataTest, LeaderboardKeepsTheBestAndReportsIt) {
  PDM::SetLeaderboardScore(LeaderboardID::Desert, 600);
  Recorded().calls.Clear();
  // 40 alone would reach neither score achievement. Both are reported because the checks use the
  // stored best of 600, which is also what goes to the leaderboard.
  PDM::SetLeaderboardScore(LeaderboardID::Desert, 40);
  EXPECT_EQ(PDM::GetLeaderboardScore(LeaderboardID::Desert), 600);
  EXPECT_EQ(Recorded().calls.Lines(),
            (std::vector<std::string>{"ReportAchievement(ACH10)", "ReportAchievement(ACH11)",
                                      "ReportLeaderboardScore(LB2,600)"}));
  EXPECT_EQ(TankPrefs::GetInt("LB2"), 600);
}

TEST_F(PlayerDataTest, ExperienceReportsEveryRankReachedEachTime) {
  // 150 reaches Private at 0 and Corporal at 100. Adding 10 more reports both again, while
  // Sergeant at 300 stays out of reach.
  PDM::AddXP(150);
  PDM::AddXP(10);
  EXPECT_EQ(PDM::GetXP(), 160);
  EXPECT_EQ(Recorded().calls.Count("ReportAchievement(ACH1)"), 2);
  EXPECT_EQ(Recorded().calls.Count("ReportAchievement(ACH2)"), 2);
  EXPECT_EQ(Recorded().calls.Count("ReportAchievement(ACH3)"), 0);
  EXPECT_TRUE(TankPrefs::SavingEOF());
}

TEST_F(PlayerDataTest, LevelsAreClampedToTheLevelList) {
  // Five levels give indices 0 to 4, so 12 reads as 4 and −3 as 0. Adventure uses its own key, and
  // the setter clamps as well.
  TankPrefs::SetInt("selectedLevel", 12);
  TankPrefs::SetInt("currentLevel", -3);
  EXPECT_EQ(PDM::GetSelectedLevel(GameMode::Classic), 4);
  EXPECT_EQ(PDM::GetSelectedLevel(GameMode::Adventure), 0);
  PDM::SetSelectedLevel(9, GameMode::Adventure);
  EXPECT_EQ(TankPrefs::GetInt("currentLevel"), 4);
  EXPECT_TRUE(PDM::LevelLocked(3));
  PDM::UnlockLevel(3);
  EXPECT_FALSE(PDM::LevelLocked(3));
}

TEST_F(PlayerDataTest, ChestRewardsAreCreditedAndSentOnce) {
  // This save causes an upload of its own; clearing the record afterwards leaves only the uploads
  // of AddChestRewards to count.
  TankPrefs::SaveAndSendToCloud(true);
  Recorded().calls.Clear();
  ChestRewards r;
  r.cards = {T(4).CreateCards(4), Card{"booster1a", 2, CardType::BoosterCard, Rarity::Common, true},
             Card{"x", 9, CardType::Coins, Rarity::Common, false}};
  r.coins = 30;
  r.gems = 2;
  PDM::AddChestRewards(r);
  EXPECT_EQ(PDM::GetTankCardCount(T(4)), 4);
  EXPECT_EQ(PDM::GetBoosterCardCount("booster1a"), 2);
  EXPECT_EQ(PDM::GetCoins(), 30);
  EXPECT_EQ(PDM::GetGems(), 2);
  // Cards, coins and gems together must cause one upload, not one each.
  EXPECT_EQ(Recorded().calls.Count("Upload"), 1);
}

TEST_F(PlayerDataTest, PlayedDaysCountDistinctDays) {
  PDM::CheckAndSetPlayedDays();
  PDM::CheckAndSetPlayedDays();
  EXPECT_EQ(TankPrefs::GetInt("playedDays"), 1);
  // Moves the test clock; a second call on the same day adds nothing. The rating question becomes
  // due on the third distinct day and disappears once it has been asked.
  now = now.AddDays(1);
  PDM::CheckAndSetPlayedDays();
  EXPECT_EQ(TankPrefs::GetInt("playedDays"), 2);
  EXPECT_FALSE(PDM::AskRating());
  now = now.AddDays(1);
  PDM::CheckAndSetPlayedDays();
  EXPECT_TRUE(PDM::AskRating());
  PDM::SetRatingAsked();
  EXPECT_FALSE(PDM::AskRating());
}

TEST_F(PlayerDataTest, CountryCodeIsFetchedOnlyWhenMissing) {
  Recorded().countryCodeOk = true;
  Recorded().countryCode = "FI";
  PDM::FetchCountryCode();
  // The first call stored the code, so this one must not reach the service again.
  PDM::FetchCountryCode();
  EXPECT_EQ(PDM::GetCountryCode(), "FI");
  EXPECT_EQ(Recorded().calls.Count("FetchCountryCode"), 1);
}

/// The scene object in a running application: start-up routine, deferred and cloud saves.
class PlayerDataObjectTest : public PlayerDataTest {
 public:
  void SetUp() override {
    PlayerDataTest::SetUp();
    // The base SetUp has already initialized the store; this undoes it, so each test chooses when
    // the store becomes ready.
    TankPrefs::Reset();  // the routine waits for the store
    Time::Reset();
    app = std::make_unique<Application>();
    driver = std::make_unique<HeadlessDriver>(*app);
    // The application has to exist before this, since the node is created in its world.
    manager = Node::Create("PlayerData")->AddComponent<PlayerDataManager>();
  }
  void TearDown() override {
    // The driver works on the application, so it goes first.
    driver.reset();
    app.reset();
    PlayerDataTest::TearDown();
  }
  std::unique_ptr<Application> app;
  std::unique_ptr<HeadlessDriver> driver;
  PlayerDataManager* manager = nullptr;
};

TEST_F(PlayerDataObjectTest, FirstStartSetsUpANewPlayerAndASecondStartDoesNot) {
  // Holds the start-up routine at its loading step, which lets the test look at the new player's
  // data before the session is counted.
  Recorded().loading = true;
  manager->Initialize();
  driver->RunFrames(3);
  EXPECT_FALSE(PDM::IsInitialized());  // waits for the store
  TankPrefs::Initialize();
  driver->RunFrames(1);
  EXPECT_TRUE(PDM::IsInitialized());
  EXPECT_FALSE(PDM::BeenInAppBefore());
  // The text is left open on purpose: any FirstOpen report counts, whatever its arguments.
  EXPECT_EQ(Recorded().calls.Count("Attribution(FirstOpen"), 1);
  EXPECT_EQ(Recorded().calls.Count("SetSoundOn(1)"), 1);
  EXPECT_EQ(Recorded().calls.Count("LoadMenu()"), 1);
  EXPECT_EQ(PDM::GetTankCardCount(T(0)), 1);
  EXPECT_TRUE(PDM::IsReadyToOpenChest(ChestProgressionType::Adventure));
  EXPECT_EQ(TankPrefs::GetInt("saveFileConverted"), 1);
  EXPECT_EQ(TankPrefs::GetInt("whatsNewSeen"), 1);
  EXPECT_EQ(TankPrefs::GetInt("tank0_unlocked"), 1);
  EXPECT_FALSE(PDM::SkinLocked(T(8), 0));
  EXPECT_FALSE(PDM::LevelLocked(0));
  EXPECT_EQ(PDM::FirstOnline(), now.Date());
  EXPECT_EQ(PDM::GetSessionCount(), 0);  // still loading
  Recorded().loading = false;
  driver->RunFrames(1);
  EXPECT_EQ(PDM::GetSessionCount(), 1);
  EXPECT_EQ(TankPrefs::GetInt("playedDays"), 1);
  EXPECT_TRUE(Recorded().calls.Contains("AddLoadingProgress(0.1)"));
  // The second run below can only find this player through what is written to the save folder
  // here.
  TankPrefs::Save();

  // Next run.
  PDM::ResetForTests();
  TankPrefs::Reset();
  TankPrefs::Initialize();
  Recorded().calls.Clear();
  // Three days pass, yet playedDays rises only from 1 to 2, because it counts days with a start
  // and not days gone by.
  now = now.AddDays(3);
  auto* second = Node::Create("PlayerData2")->AddComponent<PlayerDataManager>();
  second->Initialize();
  driver->RunFrames(2);
  EXPECT_TRUE(PDM::BeenInAppBefore());
  EXPECT_EQ(Recorded().calls.Count("Attribution(FirstOpen"), 0);
  EXPECT_EQ(PDM::FirstOnline(), now.AddDays(-3).Date());
  EXPECT_EQ(PDM::GetSessionCount(), 2);
  EXPECT_EQ(TankPrefs::GetInt("playedDays"), 2);

  // A third object of the kind removes itself.
  auto* third = Node::Create("PlayerData3")->AddComponent<PlayerDataManager>();
  third->Initialize();
  driver->RunFrames(1);
  // The instance stays with the object that was there first.
  EXPECT_EQ(PDM::Instance(), second);
}

TEST_F(PlayerDataObjectTest, DeferredSaveHappensOnceThreeFramesLater) {
  TankPrefs::Initialize();
  driver->RunFrames(1);
  const int64_t frame = Time::frameCount;
  TankPrefs::SaveAtEndOfFrame();
  TankPrefs::SaveAtEndOfFrame();
  int saves = 0;
  int64_t savedAt = -1;
  // The next save location changes with each save, so a change between two frames tells that a
  // save took place.
  SaveLocation last = TankPrefs::NextSaveLocation();
  // Eight frames reach well past the expected save, so a second one would be noticed too.
  for (int i = 0; i < 8; ++i) {
    if (i == 1) TankPrefs::SaveAtEndOfFrame();  // merged into the pending one
    driver->RunFrames(1);
    if (TankPrefs::NextSaveLocation() != last) {
      ++saves;
      savedAt = Time::frameCount;
      last = TankPrefs::NextSaveLocation();
    }
  }
  EXPECT_EQ(saves, 1);
  // The request at i == 1 must not restart the wait: the date stays three frames after the first
  // late update that saw a request.
  EXPECT_EQ(savedAt, frame + 1 + 3);  // requested before frame+1's late update
  EXPECT_FALSE(TankPrefs::SavingEOF());
}

TEST_F(PlayerDataObjectTest, PeriodicCloudSaveRunsOnlyOnTheMainMenuWhenAsked) {
  TankPrefs::Initialize();
  // With the cloud fetched and in sync, only the flag and the state of the menu vary in this test.
  TankPrefs::SetHasCloudBeenFetched(true);
  TankPrefs::SetCloudSyncComplete(true);
  PDM::SaveToCloudOnNextInterval = true;
  driver->RunSeconds(20);
  EXPECT_EQ(Recorded().calls.Count("Upload"), 0);  // no menu controller
  Recorded().menuControllerExists = true;
  Recorded().mainMenuOrGarageVisible = true;
  // The wait of about 15 s starts when the menu is visible, not at launch: the 20 s already spent
  // do not count, and the upload falls between 14.5 and 15.5 s.
  driver->RunSeconds(14.5f);
  EXPECT_EQ(Recorded().calls.Count("Upload"), 0);
  driver->RunSeconds(1);
  EXPECT_EQ(Recorded().calls.Count("Upload"), 1);
  EXPECT_FALSE(PDM::SaveToCloudOnNextInterval);
  // The upload cleared the flag, so another interval or two bring no further one.
  driver->RunSeconds(30);
  EXPECT_EQ(Recorded().calls.Count("Upload"), 1);
}

}  // namespace vt::test

namespace vt::test {

// An unlocked tank gets its full set of cards, 28 for Common tank2 and 14 for Epic tank6. Its
// level becomes the highest of the part levels: 3, 5 and 2 give 5.
TEST_F(PlayerDataTest, OldLayoutConversionGrantsCardsAndTakesTheHighestPartLevel) {
  TankPrefs::SetInt("tank2_unlocked", 1);
  TankPrefs::SetInt("tank2Armor", 3);
  TankPrefs::SetInt("tank2Gun", 5);
  TankPrefs::SetInt("tank2Tracks", 2);
  TankPrefs::SetInt("tank6_unlocked", 1);  // no part keys: level 0
  TankPrefs::SetInt("tank7Gun", 4);        // not unlocked: left alone
  EXPECT_TRUE(TankPrefs::ConvertOldSaveFile());
  EXPECT_EQ(TankPrefs::GetInt("tank2Cards"), 28);
  EXPECT_EQ(TankPrefs::GetInt("tank2Level"), 5);
  EXPECT_EQ(TankPrefs::GetInt("tank6Cards"), 14);
  EXPECT_EQ(TankPrefs::GetInt("tank6Level"), 0);
  EXPECT_FALSE(TankPrefs::HasKey("tank7Cards"));
  // The conversion runs once; a part level changed afterwards must not reach the new level key.
  TankPrefs::SetInt("tank2Gun", 9);
  EXPECT_FALSE(TankPrefs::ConvertOldSaveFile());
  EXPECT_EQ(TankPrefs::GetInt("tank2Level"), 5);
}

}  // namespace vt::test

namespace vt::test {

// Signing out is remembered in the device settings. After that an ordinary save stays local, and
// only a forced one is uploaded, which takes the count from 1 to 2.
TEST_F(PlayerDataTest, AfterSigningOutNothingIsUploadedUntilForced) {
  TankPrefs::SaveAndSendToCloud(true);
  PlayerDataManager::DeauthenticateGooglePlay();
  EXPECT_EQ(DeviceSettings::GetInt("explicitSignOut"), 1);
  TankPrefs::SaveAndSendToCloud(false);
  EXPECT_EQ(Recorded().calls.Count("Upload"), 1);
  TankPrefs::SaveAndSendToCloud(true);
  EXPECT_EQ(Recorded().calls.Count("Upload"), 2);
}

}  // namespace vt::test
