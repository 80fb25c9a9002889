// The headless session on the shipped game scene: the event log's lines and the level limit's quit path.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoplayBot.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "app/HeadlessSession.h"
#include "core/AudioHandler.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Layers.h"
#include "engine/store/Store.h"
#include "support/EngineTest.h"
#include "traps/Destructible.h"
#include "traps/Explosive.h"
#include "ui/UIManager.h"
#include "ui/UpgradesUI.h"

namespace {

// Runs the shipped game with a HeadlessSession module attached and checks the event log it writes,
// one JSON object per line. The tests add the module before loading a scene, so start-up events
// are logged too, then act on the game's singletons and read the lines back through Lines and
// Names. The module's last argument is the level limit, which two tests use to end the run through
// the application's quit. One test logs into a stream buffer that opens the store file while a
// line is being written. TearDown destroys the engine first and clears the class-wide state after
// it.
class HeadlessSessionTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;
    std::ostringstream events;

    void SetUp() override { engine = app_tests::CreateHeadlessGame((dir / "store.db")); }
    void TearDown() override {
        engine.reset();
        app_tests::ForgetGame();
    }
    // Parses the whole log from its beginning at each call, so a later call returns the earlier
    // lines again, followed by the new ones. A line that is not valid JSON throws and fails the
    // test.
    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(events.str());
        for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
        return out;
    }
    // Keeps the order of the lines, which the order checks rely on. A line without an "event"
    // field throws.
    static std::vector<std::string> Names(const std::vector<nlohmann::json>& lines) {
        std::vector<std::string> out;
        for (auto& l : lines) out.push_back(l.at("event").get<std::string>());
        return out;
    }
};

TEST_F(HeadlessSessionTest, TheHubsStartUpEventsAreLoggedInOrderWithTheCommonFields) {
    eng::log::Capture quiet;
    engine->AddModule<app::HeadlessSession>(*engine, &events, 0);
    engine->scenes().LoadScene(1);
    engine->RunFrames(3);

    const auto lines = Lines();
    // The hub's events in order; the sound lines of what their handlers play, and the screen lines of the
    // screens they show, come between them.
    auto names = Names(lines);
    std::erase(names, "sound");
    std::erase(names, "screen");
    const std::vector<std::string> startUp{"onGamePreInit", "onApplicationLoaded", "onFirstGameRun",
                                           "onGameInit"};
    // std::search wants the four names side by side, so any other event left between them fails
    // the test. That is why the sound and screen names are taken out first.
    auto at = std::search(names.begin(), names.end(), startUp.begin(), startUp.end());
    ASSERT_NE(at, names.end()) << "the four start-up events, in the hub's order";
    for (const auto& l : lines) {
        for (const char* key : {"frame", "time", "realtime", "level"})
            EXPECT_TRUE(l.contains(key)) << l.dump();
        EXPECT_GE(l.at("frame").get<uint64_t>(), 1u);
    }
    EXPECT_EQ(lines.front().at("level").get<int>(), 1) << "a fresh store plays level 1";
}

TEST_F(HeadlessSessionTest, AWalletChangeIsOneMoneyLineWithBalanceAndStageAmount) {
    eng::log::Capture quiet;
    engine->AddModule<app::HeadlessSession>(*engine, &events, 0);
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    ASSERT_NE(UserData::instance, nullptr);
    UserData::instance->AddMoneys(70, true, MoneyType::MainCurrency, 0.0f);

    std::vector<nlohmann::json> money;
    for (auto& l : Lines())
        if (l.at("event") == "money") money.push_back(l);
    ASSERT_EQ(money.size(), 1u);
    EXPECT_EQ(money[0].at("currency"), "MainCurrency");
    // Compared with the live fields and not with 70, so the line has to agree with the wallet
    // itself. AddMoneys is followed by no further frame, so the line is written during the call.
    EXPECT_EQ(money[0].at("balance").get<int>(), UserData::instance->moneys);
    EXPECT_EQ(money[0].at("stageMoneys").get<int>(), UserData::instance->currentStageMoneys);
}

// An event log that, as each "save" line arrives, reads the store file as another process would.
class SaveLineProbe : public std::streambuf {
public:
    explicit SaveLineProbe(std::filesystem::path store) : store_(std::move(store)) {}
    struct Seen {
        nlohmann::json line;
        // Read from the file itself, with -1 when the key is absent, so a missing value cannot be
        // taken for a stored 0.
        int fileStage, fileMoneys;
    };
    std::vector<Seen> saves;

protected:
    // No buffer is ever set, so the stream hands over its characters one at a time through here. A
    // line is therefore handled inside the very write that ends it, before the game can go on and
    // change the store.
    int overflow(int c) override {
        if (c == '\n') {
            // Parsing without exceptions gives a discarded value for bad input, which is no object
            // and so is passed over.
            auto line = nlohmann::json::parse(current_, nullptr, false);
            current_.clear();
            if (line.is_object() && line.value("event", "") == "save") {
                // A second, read-only opening of the same path sees what has been committed, not
                // what the game still holds in memory.
                const eng::Store file(store_, eng::Store::Access::ReadOnly);
                saves.push_back({line, file.GetInt("Stage", -1), file.GetInt("moneys", -1)});
            }
        } else if (c != EOF) {
            current_ += static_cast<char>(c);
        }
        // Returning the character tells the stream that it was taken; returning EOF would put the
        // stream into a failed state.
        return c;
    }

private:
    std::filesystem::path store_;
    std::string current_;
};

TEST_F(HeadlessSessionTest, TheSaveLineComesAfterTheCommitAndLogsWhatTheStoreHolds) {
    eng::log::Capture quiet;
    SaveLineProbe probe(dir / "store.db");
    std::ostream log(&probe);
    engine->AddModule<app::HeadlessSession>(*engine, &log, 0);
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    ASSERT_NE(User::instance, nullptr);
    ASSERT_NE(UserData::instance, nullptr);
    User::instance->RunGame();
    // Added before the win, so that the save made by the win has to include it.
    UserData::instance->AddMoneys(70, false, MoneyType::MainCurrency, 0.0f);
    User::instance->Win();

    ASSERT_EQ(probe.saves.size(), 1u) << "the win saves once";
    const auto& seen = probe.saves[0];
    // A fresh store plays level 1, so after one win the level to play next is 2. The same number
    // is expected in the file below, read while this line was being written.
    EXPECT_EQ(seen.line.value("stage", 0), 2) << "the level to play next, as written";
    EXPECT_EQ(seen.line.value("moneys", 0), 70);
    EXPECT_EQ(seen.line.value("committed", false), true);
    EXPECT_EQ(seen.fileStage, 2) << "the file already holds it when the line is written";
    EXPECT_EQ(seen.fileMoneys, 70);
}

TEST_F(HeadlessSessionTest, AScreenShownAndHiddenAndAnUpgradeBoughtAreScreenAndPurchaseLines) {
    eng::log::Capture quiet;
    engine->AddModule<app::HeadlessSession>(*engine, &events, 0);
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    UpgradesUI* upgrades = UIManager::GetModule<UpgradesUI>();
    ASSERT_NE(upgrades, nullptr);
    ASSERT_NE(UserData::instance, nullptr);
    UserData::instance->AddMoneys(5000, false, MoneyType::MainCurrency, 0.0f);
    upgrades->Show();
    engine->RunFrames(2);
    int coinUpgrade = -1;
    // Takes the first upgrade that is available after the 5000 coins came in. The index stays at
    // -1 if there is none, which the assertion below catches.
    for (int i = 0; i < static_cast<int>(upgrades->upgrades.size()) && coinUpgrade < 0; ++i)
        if (upgrades->isUpgradeAvailable(i)) coinUpgrade = i;
    ASSERT_GE(coinUpgrade, 0) << "with 5000 coins one upgrade is for coins";
    const Upgrade& bought = upgrades->upgrades[static_cast<size_t>(coinUpgrade)];
    // Read before the purchase, because afterwards NextPrice may speak of the step after the one
    // just bought.
    const int price = bought.NextPrice();
    upgrades->PurchaseUpgrade(coinUpgrade);
    upgrades->Hide();
    // Hide only begins the fade-out, and the "hidden" line comes when it ends, so frames must pass
    // before the log is read.
    engine->RunFrames(30);

    std::vector<nlohmann::json> screenLines, purchases;
    for (const auto& l : Lines()) {
        // Other screens write lines of this kind too, so the class name picks out those of the
        // upgrades screen.
        if (l["event"] == "screen" && l["class"] == "UpgradesUI") screenLines.push_back(l);
        if (l["event"] == "purchase") purchases.push_back(l);
    }
    ASSERT_EQ(screenLines.size(), 2u);
    EXPECT_EQ(screenLines[0]["state"], "shown");
    EXPECT_EQ(screenLines[1]["state"], "hidden") << "once its fade-out is over";
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]["item"], bought.name);
    EXPECT_EQ(purchases[0]["price"], price);
    EXPECT_EQ(purchases[0]["currency"], "MainCurrency");
    EXPECT_EQ(purchases[0]["through"], "coins");
}

TEST_F(HeadlessSessionTest, ALevelLimitLeavesThroughTheQuitPathSoTheHubSavesOnQuit) {
    eng::log::Capture quiet;
    // With a limit of 1, the single failed level below is enough to end the run.
    auto& session = engine->AddModule<app::HeadlessSession>(*engine, &events, 1);
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    ASSERT_NE(User::instance, nullptr);
    User::instance->RunGame();
    User::instance->Fail();
    // Fail has already reached the limit within the call, but the quit itself is asked for during
    // the next Tick.
    EXPECT_TRUE(session.limitReached());
    EXPECT_FALSE(engine->quitRequested()) << "the quit waits for the next frame's start";
    engine->Tick();
    EXPECT_TRUE(engine->quitRequested());

    const auto names = Names(Lines());
    auto failed = std::find(names.begin(), names.end(), "onGameFailed");
    ASSERT_NE(failed, names.end());
    // Each search starts where the one before it ended, which proves the order: failed, then quit,
    // then save. A save line written before the quit would not count.
    auto quit = std::find(failed, names.end(), "onApplicationQuit");
    ASSERT_NE(quit, names.end()) << "the run ends through the application's quit";
    EXPECT_NE(std::find(quit, names.end(), "save"), names.end()) << "and the hub saves after it";
    const app::SessionSummary s = session.Summary();
    EXPECT_EQ(s.levelsPlayed, 1);
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(s.won, 0);
    EXPECT_EQ(s.frames, engine->time().frameCount());
}

// Picks the sound lines out of the log and keeps their order, so index 0 is the first sound asked
// for.
std::vector<nlohmann::json> SoundLines(const std::vector<nlohmann::json>& lines) {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
        if (l.at("event") == "sound") out.push_back(l);
    return out;
}

TEST_F(HeadlessSessionTest, EachSoundRequestIsASoundLineAndAKeyWithoutAClipWarnsOnce) {
    eng::log::Capture capture;
    engine->AddModule<app::HeadlessSession>(*engine, &events, 0);
    engine->scenes().LoadScene(1);
    engine->RunFrames(3);
    const auto music = SoundLines(Lines());
    ASSERT_FALSE(music.empty()) << "the start screen asks for its music";
    EXPECT_EQ(music[0].at("key"), "idle");
    EXPECT_EQ(music[0].at("channel"), "music");
    EXPECT_EQ(music[0].at("mode"), "loop");
    EXPECT_EQ(music[0].at("found"), true);
    EXPECT_EQ(music[0].at("on"), true) << "music is on in a fresh store";
    for (const char* key : {"frame", "time", "realtime", "level"}) EXPECT_TRUE(music[0].contains(key));

    ASSERT_NE(AudioHandler::instance, nullptr);
    // Counted before the two requests, so warnings from start-up do not disturb the comparison
    // below.
    const size_t warnings = capture.Count(eng::log::Level::Warning);
    // Asked for twice on purpose: each request must give a line of its own, while the warning
    // comes once for the key.
    AudioHandler::instance->PlayClip("no_such_key");
    AudioHandler::instance->PlayClip("no_such_key");
    const auto lines = SoundLines(Lines());
    // At least one music line from start-up and the two new ones make three. This also keeps the
    // `size() - 2` below from wrapping around, as the size is unsigned.
    ASSERT_GE(lines.size(), 3u);
    for (size_t i = lines.size() - 2; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].at("key"), "no_such_key");
        EXPECT_EQ(lines[i].at("channel"), "sound");
        EXPECT_EQ(lines[i].at("mode"), "oneshot");
        EXPECT_EQ(lines[i].at("found"), false);
    }
    // Exactly one more than before: the second request for the same key adds a line to the log but
    // no warning.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), warnings + 1);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "'no_such_key'"));
}

// The shipped game played by the bot: every sound the game asks for on the way has a clip.
TEST_F(HeadlessSessionTest, EverySoundThePackPlaysForTheBotHasAClip) {
    eng::log::Capture capture;
    auto& session = engine->AddModule<app::HeadlessSession>(*engine, &events, 10);
    engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(),
                                        app::AutoplayBot::Aim::Win);
    engine->scenes().LoadScene(0);
    // A ceiling of 108000 frames, or 10800 for each of the ten levels, so a bot that gets stuck
    // fails the assertion below instead of running forever.
    for (int i = 0; i < 10 * 60 * 180 && !engine->quitRequested(); ++i) engine->Tick();
    ASSERT_TRUE(engine->quitRequested());
    // A failed level counts towards the limit as well, so ten wins at a limit of 10 leave no room
    // for a lost one.
    EXPECT_EQ(session.Summary().won, 10);

    std::set<std::string> keys;
    for (const auto& l : SoundLines(Lines())) {
        keys.insert(l.at("key").get<std::string>());
        EXPECT_EQ(l.at("found"), true) << l.dump();
        EXPECT_EQ(l.at("on"), true) << l.dump();
    }
    // Without this list the loop above would pass on a log with hardly any sounds. It makes sure
    // that the run really came past these keys.
    for (const char* key : {"idle", "game", "shot", "hit_1", "hit_2", "body_hit", "body_fall", "run",
                            "screen transition", "UI_count_money"})
        EXPECT_TRUE(keys.count(key)) << "the bot's ten levels play '" << key << "'";
    // The log lines show what was found; these checks also cover trouble that the audio code
    // reports only as a message.
    EXPECT_FALSE(capture.Contains(eng::log::Level::Warning, "AudioHandler"));
    EXPECT_FALSE(capture.Contains(eng::log::Level::Warning, "SoundBank"));
    EXPECT_FALSE(capture.Contains(eng::log::Level::Error, "sound"));
}

}  // namespace

namespace {

// A barrel next to a crate in the running game: the blast is one trap line and two destruct lines that name
// what broke each piece.
TEST_F(HeadlessSessionTest, AnExplosionIsATrapLineAndADestructLinePerBrokenPiece) {
    eng::log::Capture quiet;
    engine->AddModule<app::HeadlessSession>(*engine, &events, 0);
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    eng::World& w = engine->world();
    eng::GameObject* b = w.CreateGameObject("Test barrel");
    b->SetLayer(eng::Layers::NameToLayer("Destructible"));
    // Far from the origin and with the crate one unit away, so the blast should reach the crate
    // and no other piece. The count of two destruct lines below depends on that.
    b->transform().SetPosition({500, 0.5f, 500});
    b->AddComponent<eng::CapsuleCollider>();
    auto* barrel = b->AddComponent<Explosive>();
    eng::GameObject* c = w.CreateGameObject("Test crate");
    c->SetLayer(eng::Layers::NameToLayer("Destructible"));
    c->transform().SetPosition({501, 0.5f, 500});
    auto* crate = c->AddComponent<Destructible>();
    // Set by hand, because the crate is built in code and has no scene data to wire the reference.
    crate->currentCollider = c->AddComponent<eng::BoxCollider>();
    // Lets the new objects go through one engine frame before the blast.
    engine->RunFrames(1);
    // The log is read right after this call with no frame between, so the trap line and both
    // destruct lines have to be written during it.
    barrel->ActivateTrap();

    std::vector<nlohmann::json> traps, broken;
    for (auto& l : Lines()) {
        if (l.at("event") == "trap") traps.push_back(l);
        if (l.at("event") == "destruct") broken.push_back(l);
    }
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(traps[0].at("object"), "Test barrel");
    EXPECT_EQ(traps[0].at("class"), "Explosive");
    // The order is part of the check: the barrel breaks first, by its own trap, and the crate
    // second, by the blast.
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0].at("object"), "Test barrel");
    EXPECT_EQ(broken[0].at("by"), "trap");
    EXPECT_EQ(broken[1].at("object"), "Test crate");
    EXPECT_EQ(broken[1].at("class"), "Destructible");
    EXPECT_EQ(broken[1].at("by"), "blast");
    EXPECT_FALSE(broken[1].at("replay").get<bool>());
}

}  // namespace
