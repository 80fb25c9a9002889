// The settings panel's privacy and support buttons answer on screen: what happened, or that no browser
// could be opened and where the support page is. The answers fit on a portrait phone and a landscape window.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ads/VokketApp.h"
#include "ads/VokketKit.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "ui/UISettings.h"
#include "ui/UIStart.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;
namespace ad = Core::Advertisement;

// Presses the panel's buttons while two lambdas stand in for the browser: one records each command
// line in opened, the other reports how the opener ended. The kit is one shared object that
// outlives a test, so it is reset before and after each one.
class SettingsAnswers : public DirectorTest {
protected:
    std::shared_ptr<ad::ADSettings> kitSettings = std::make_shared<ad::ADSettings>();
    // One entry per attempt to start the opener. A failed start counts too, because the runner
    // records before it looks at openerStarts.
    std::vector<std::vector<std::string>> opened;
    // The support page's opener: started or not, and when it ends, with which status.
    bool openerStarts = true;
    // Empty means the opener is still running; a number means it has ended with that status.
    std::optional<int> openerStatus;

    void SetUp() override {
        DirectorTest::SetUp();
        ad::VokketKit::Shared().Reset();
    }
    // The runner and waiter capture this fixture, so the shared kit is reset before the fixture is
    // destroyed.
    void TearDown() override {
        DirectorTest::TearDown();
        ad::VokketKit::Shared().Reset();
    }

    // The game on its start screen, with the kit started as in a window (headless: as a headless run).
    void StartWithKit(bool headless = false) {
        StartGame(1);
        // The address is chosen here, so WithoutSupportAddress has to be called before
        // StartWithKit.
        kitSettings->supportURL = noAddress_ ? "" : "https://slowshot.example.com/support";
        kitSettings->analyticsFile = (dir / "analytics.jsonl").string();
        auto& kit = ad::VokketKit::Shared();
        kit.Reset();
        {
            eng::log::Capture quiet;
            ad::VokketApp::init(kitSettings, headless);
        }
        // Installed before any button is pressed, so a press ends in this lambda instead of
        // starting a program. An empty result means the opener could not be started; the waiter
        // ignores its argument, so the number returned for a start does not matter to it.
        kit.browser().SetRunner([this](const std::vector<std::string>& argv) -> std::optional<int> {
            opened.push_back(argv);
            return openerStarts ? std::optional<int>(777) : std::nullopt;
        });
        // Reads openerStatus afresh on each call, so a test can end the opener after the press.
        kit.browser().SetWaiter([this](int) { return openerStatus; });
    }
    void WithoutSupportAddress() { noAddress_ = true; }

    UISettings* panel() { return Module<UISettings>(); }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void OpenPanel() {
        ASSERT_TRUE(Tap(Module<UIStart>()->settingsButton.get()));
        ASSERT_TRUE(Shown<UISettings>());
        RealSeconds(0.5);  // grown in
    }
    // What the panel's labels say now, apart from its fixed titles and switch names.
    std::string Answer() {
        // Joins the labels left after the filter with " | ", so an empty result means that no
        // answer is on screen. A new fixed label on the panel has to join the list below, or it
        // will turn up in every expected answer.
        std::string out;
        for (eng::Text* t : panel()->gameObject().GetComponentsInChildren<eng::Text>(false)) {
            if (!t->gameObject().activeInHierarchy()) continue;
            const std::string& s = t->text;
            if (s == "SETTINGS" || s == "MUSIC" || s == "SOUNDS" || s == "VIBRATION" || s == "BLOOD" ||
                s == "PRIVACY" || s == "SUPPORT" || s.empty())
                continue;
            out += (out.empty() ? "" : " | ") + s;
        }
        return out;
    }

private:
    bool noAddress_ = false;
};

TEST_F(SettingsAnswers, PrivacySaysTheConsentIsWithdrawnAndTheAnswerGoesAfterAFewSeconds) {
    StartWithKit();
    OpenPanel();
    EXPECT_EQ(Answer(), "");
    eng::log::Capture quiet;
    ASSERT_TRUE(Tap(panel()->policyButton.get()));
    EXPECT_EQ(Answer(), "Privacy consent withdrawn:\nno more reports are sent");
    EXPECT_EQ(ad::VokketKit::Shared().consentStatus(), ad::VokketKit::ConsentStatus::Withdrawn);
    EXPECT_TRUE(std::filesystem::is_regular_file(ad::VokketKit::Shared().consentFile()));
    // The two waits add up to kNoticeSeconds + 0.1: the answer must still be there 0.2 s before
    // its time is up and be gone 0.1 s after it.
    RealSeconds(UISettings::kNoticeSeconds - 0.2);
    EXPECT_NE(Answer(), "");
    RealSeconds(0.3);
    EXPECT_EQ(Answer(), "") << "the answer leaves on its own";
}

TEST_F(SettingsAnswers, AWithdrawalThatCannotBeSavedSaysItHoldsUntilTheGameCloses) {
    StartWithKit();
    // A directory at the marker's path makes the write fail whatever the file permissions are. It
    // has to be in place before the press.
    std::filesystem::create_directories(
        ad::VokketKit::Shared().consentFile());  // the marker cannot be written
    OpenPanel();
    eng::log::Capture quiet;
    ASSERT_TRUE(Tap(panel()->policyButton.get()));
    EXPECT_EQ(Answer(), "Consent withdrawn until the game\ncloses: it could not be saved");
}

TEST_F(SettingsAnswers, AnAnswerIsNotShownAgainWhenThePanelIsOpenedAgain) {
    StartWithKit();
    OpenPanel();
    eng::log::Capture quiet;
    ASSERT_TRUE(Tap(panel()->policyButton.get()));
    ASSERT_NE(Answer(), "");
    ASSERT_TRUE(Tap(panel()->closeButton.get()));
    // With the wait in OpenPanel this makes 1.0 s, so the test tells reopening from plain expiry
    // only while kNoticeSeconds is longer than that.
    RealSeconds(0.5);
    OpenPanel();
    EXPECT_EQ(Answer(), "");
}

// Opens and FindsNoBrowser both start the opener and differ in its exit status. Missing fails at
// the start, and the last two never reach the runner.
enum class Browser { Opens, FindsNoBrowser, Missing, HeadlessRun, NoAddress };

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The answer is the final text, after the opener has ended.
struct SupportCase {
    const char* name;
    Browser browser;
    const char* answer;
};

class SupportAnswer : public SettingsAnswers, public ::testing::WithParamInterface<SupportCase> {};

TEST_P(SupportAnswer, SaysWhetherTheSupportPageOpened) {
    const SupportCase c = GetParam();
    if (c.browser == Browser::NoAddress) WithoutSupportAddress();
    StartWithKit(c.browser == Browser::HeadlessRun);
    openerStarts = c.browser != Browser::Missing;
    OpenPanel();
    eng::log::Capture quiet;
    ASSERT_TRUE(Tap(panel()->supportButton.get()));
    if (c.browser == Browser::Opens || c.browser == Browser::FindsNoBrowser) {
        // Stops the test here if nothing was recorded, since the next line reads the first entry.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].back(), "https://slowshot.example.com/support");
        EXPECT_EQ(Answer(), "Support page opened\nin your browser") << "while the opener runs";
        // The opener ends: well, or having found no browser to show the page.
        openerStatus = c.browser == Browser::Opens ? 0 : 3;
        // The answer is first given on a successful start, then corrected while frames run: status
        // 3 turns "opened" into "No browser could be opened", status 0 leaves it.
        Frames(2);
    } else {
        EXPECT_EQ(opened.size(), c.browser == Browser::Missing ? 1u : 0u) << "tried only where it could be";
    }
    EXPECT_EQ(Answer(), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Browsers, SupportAnswer,
    ::testing::Values(SupportCase{"Opens", Browser::Opens, "Support page opened\nin your browser"},
                      SupportCase{"FindsNoBrowser", Browser::FindsNoBrowser,
                                  "No browser could be opened:\nvisit slowshot.example.com/support"},
                      SupportCase{"XdgOpenMissing", Browser::Missing,
                                  "No browser could be opened:\nvisit slowshot.example.com/support"},
                      SupportCase{"HeadlessRun", Browser::HeadlessRun,
                                  "No browser could be opened:\nvisit slowshot.example.com/support"},
                      SupportCase{"NoSupportAddress", Browser::NoAddress, "No support page is set up"}),
    [](const auto& param) { return std::string(param.param.name); });

// Every answer, laid out at the game's font: inside its rectangle, inside the panel, clear of the buttons.
struct Window {
    const char* name;
    int width, height;
};

class AnswerLayout : public SettingsAnswers, public ::testing::WithParamInterface<Window> {};

TEST_P(AnswerLayout, EveryAnswerFitsUnderTheButtons) {
    StartWithKit();
    // The interface and the input get the same size before the panel is opened, so that presses
    // land where the buttons are laid out.
    engine->GetModule<eng::UiSystem>()->SetScreenSize(GetParam().width, GetParam().height, 1.0f);
    engine->GetModule<eng::Input>()->SetScreenSize(
        eng::Vec2{float(GetParam().width), float(GetParam().height)});
    OpenPanel();
    UISettings* s = panel();
    ASSERT_NE(s->noticeLabel.get(), nullptr) << "the shipped panel has its notice line";
    auto* ui = engine->GetModule<eng::UiSystem>();
    auto bounds = [](eng::Component* c) { return c->GetComponent<eng::RectTransform>()->ScreenBounds(); };
    // Rectangles overlap only when they share more than half a unit on both axes. Spans 0 to 100
    // and 100 to 200 share 0, so touching edges pass.
    auto overlap = [](eng::ClipRectF a, eng::ClipRectF b) {
        return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > 0.5f &&
               std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > 0.5f;
    };
    // Shown directly through ShowNotice, without the kit. A new answer text must be added here to
    // have its fit checked.
    for (const std::string& text :
         {std::string(UISettings::kConsentWithdrawnText), std::string(UISettings::kConsentNotSavedText),
          std::string(UISettings::kSupportOpenedText), std::string(UISettings::kNoSupportPageText),
          UISettings::SupportFailedText("https://slowshot.example.com/support")}) {
        s->ShowNotice(text);
        // Lays the panel out again so the bounds read below belong to this text.
        ui->Layout();
        eng::Text* label = s->noticeLabel.get();
        auto* rect = label->GetComponent<eng::RectTransform>();
        EXPECT_TRUE(label->Rebuild(*rect).fits) << text << " overflows its line in " << GetParam().name;
        // Font size times canvas scale is the size on screen: a 28 unit font at scale 0.5 gives 14
        // and just passes.
        EXPECT_GE(label->fontSize * rect->canvasScale(), 14.0f) << "readable";
        const eng::ClipRectF box = bounds(label), p = bounds(s->panel.get());
        // Only the bottom edge has half a unit of tolerance; the other three are compared exactly.
        EXPECT_TRUE(box.x >= p.x && box.y >= p.y && box.x + box.width <= p.x + p.width &&
                    box.y + box.height <= p.y + p.height + 0.5f)
            << "inside the panel";
        EXPECT_FALSE(overlap(box, bounds(s->policyButton.get()))) << "clear of the privacy button";
        EXPECT_FALSE(overlap(box, bounds(s->supportButton.get()))) << "clear of the support button";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, AnswerLayout,
                         ::testing::Values(Window{"Portrait540x960", 540, 960},
                                           Window{"Landscape1280x720", 1280, 720}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
