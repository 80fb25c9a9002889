// The settings panel: switches pressed through the interface, saved, and found again after a level restart
// and after a new launch of the application.
#include <gtest/gtest.h>

#include "core/SoundRecipes.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundBank.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Toggle.h"
#include "ui/UISettings.h"
#include "ui/UIStart.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

struct Switches {
    bool music, sounds, haptic, blood;
    bool operator==(const Switches&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Switches& s) {
    return os << "{music " << s.music << ", sounds " << s.sounds << ", haptic " << s.haptic << ", blood "
              << s.blood << "}";
}

class SettingsPanel : public DirectorTest {
protected:
    UISettings* panel() { return Module<UISettings>(); }

    // What the switches on the panel show.
    Switches Shown() {
        UISettings* s = panel();
        return {s->musicToggle->isOn, s->soundToggle->isOn, s->hapticToggle->isOn, s->bloodToggle->isOn};
    }
    // What the services were set to.
    static Switches Applied() {
        eng::Haptics* haptics = eng::Haptics::Current();
        return {AudioHandler::musicOn(), AudioHandler::soundsOn, haptics && haptics->enabled,
                Character::useBlood};
    }

    void OpenFromTheStartScreen() {
        ASSERT_TRUE(DirectorTest::Shown<UIStart>());
        ASSERT_TRUE(Tap(Module<UIStart>()->settingsButton.get()));
        ASSERT_TRUE(DirectorTest::Shown<UISettings>());
        RealSeconds(0.5);  // the panel has grown in
    }
};

TEST_F(SettingsPanel, AFreshStoreMeansMusicSoundsAndHapticsOnAndBloodOff) {
    StartGame(1);
    EXPECT_FALSE(eng::Prefs::HasKey(UISettings::kHapticKey));
    EXPECT_FALSE(eng::Prefs::HasKey(UISettings::kBloodKey));
    const Switches expected{true, true, true, false};
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(Applied(), expected);
}

TEST_F(SettingsPanel, PressedSwitchesApplyAtOnceAndSurviveARestartAndANewLaunch) {
    StartGame(1);
    OpenFromTheStartScreen();
    UISettings* s = panel();
    for (eng::Toggle* t :
         {s->musicToggle.get(), s->soundToggle.get(), s->hapticToggle.get(), s->bloodToggle.get()})
        ASSERT_TRUE(Tap(t));
    const Switches flipped{false, false, false, true};
    EXPECT_EQ(Shown(), flipped);
    EXPECT_EQ(Applied(), flipped) << "each switch is applied when pressed";

    ASSERT_TRUE(Tap(s->closeButton.get()));
    RealSeconds(0.5);
    EXPECT_FALSE(s->gameObject().activeSelf());
    EXPECT_EQ(eng::Prefs::GetInt(UISettings::kHapticKey, -1), 0);
    EXPECT_EQ(eng::Prefs::GetInt(UISettings::kBloodKey, -1), 1);

    // The level restarts (the hub saves): the new scene's panel shows the saved switches.
    User::instance->Restart();
    Frames(2);
    EXPECT_EQ(scenesBuilt, 2);
    EXPECT_EQ(Shown(), flipped);
    EXPECT_EQ(Applied(), flipped);

    // A new launch of the application on the same store.
    engine.reset();
    ResetClassState();  // a new process: every class-wide switch is back at its start value
    CreateEngine();
    StartGame(1);
    EXPECT_EQ(Shown(), flipped);
    EXPECT_EQ(Applied(), flipped);

    // And back on.
    OpenFromTheStartScreen();
    s = panel();
    for (eng::Toggle* t :
         {s->musicToggle.get(), s->soundToggle.get(), s->hapticToggle.get(), s->bloodToggle.get()})
        ASSERT_TRUE(Tap(t));
    ASSERT_TRUE(Tap(s->closeButton.get()));
    User::instance->Restart();
    Frames(2);
    EXPECT_EQ(Shown(), (Switches{true, true, true, false}));
}

struct CorruptCase {
    int haptic;
    int blood;
    bool hapticOn;
    bool bloodOn;
};

class SavedSwitchValues : public SettingsPanel, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SavedSwitchValues, OnlyOneMeansOnAnyOtherSavedNumberMeansOff) {
    CreateEngine();
    eng::Prefs::SetInt(UISettings::kHapticKey, GetParam().haptic);
    eng::Prefs::SetInt(UISettings::kBloodKey, GetParam().blood);
    StartGame(1);
    EXPECT_EQ(panel()->hapticToggle->isOn, GetParam().hapticOn);
    EXPECT_EQ(panel()->bloodToggle->isOn, GetParam().bloodOn);
    EXPECT_EQ(Character::useBlood, GetParam().bloodOn);
}

INSTANTIATE_TEST_SUITE_P(Values, SavedSwitchValues,
                         ::testing::Values(CorruptCase{1, 1, true, true}, CorruptCase{0, 0, false, false},
                                           CorruptCase{7, -3, false, false}));

// The switches must be heard, not only stored: with the start screen's music and a loop sounding, each
// press silences (or brings back) exactly what it names.
class SettingsSound : public SettingsPanel {
protected:
    // Gives the service of this scene the emitters of the shipped one and the sounds they play.
    void EquipTheSoundService() {
        AudioHandler& a = *AudioHandler::instance;
        game_sounds::Register(&eng::Assets::Current(), game_sounds::kPatches);
        auto emitter = [&](const char* name, bool loop) {
            auto* s =
                engine->world().CreateGameObject(name, &a.transform())->AddComponent<eng::AudioSource>();
            s->playOnAwake = false;
            s->loop = loop;
            return s;
        };
        a.musicSource = emitter("Music", true);
        a.soundSource = emitter("Effects", false);
        a.soundLoopSource = emitter("Loops", true);
        a.channels = {{"run", emitter("Channel Run", true)}};
        a.music = {{"idle", "idle"}};
        a.clips = {{"run", "run"}};
    }
    int Audible() {
        Frames(1);  // the emitters hand their settings to the voices at the end of a frame
        auto& device = engine->GetModule<eng::AudioSystem>()->device();
        return static_cast<eng::NullAudioDevice&>(device).audibleVoices();
    }
};

TEST_F(SettingsSound, TheSoundAndMusicSwitchesSilenceAndBringBackWhatIsPlaying) {
    StartGame(1);
    EquipTheSoundService();
    AudioHandler& a = *AudioHandler::instance;
    a.LoadMusic("idle");
    a.PlayClipLoop("run", 0);
    ASSERT_EQ(Audible(), 2) << "the music and the loop";
    OpenFromTheStartScreen();
    UISettings* s = panel();

    ASSERT_TRUE(Tap(s->soundToggle.get()));
    EXPECT_EQ(Audible(), 1) << "sounds off: only the music is heard";
    ASSERT_TRUE(Tap(s->musicToggle.get()));
    EXPECT_EQ(Audible(), 0) << "and music off: silence";
    ASSERT_TRUE(Tap(s->musicToggle.get()));
    EXPECT_EQ(Audible(), 1);
    EXPECT_EQ(a.musicSource->clip, eng::SoundBank::Get("idle")) << "the start screen's music comes back";
    ASSERT_TRUE(Tap(s->soundToggle.get()));
    EXPECT_EQ(Audible(), 2) << "the loop is heard again";

    ASSERT_TRUE(Tap(s->soundToggle.get()));
    ASSERT_TRUE(Tap(s->closeButton.get()));
    EXPECT_EQ(eng::Prefs::GetInt(AudioHandler::kSoundsKey, -1), 0) << "closing the panel saves what is heard";
    EXPECT_EQ(eng::Prefs::GetInt(AudioHandler::kMusicKey, -1), 1);
}

}  // namespace
