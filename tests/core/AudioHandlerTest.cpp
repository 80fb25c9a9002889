#include "core/AudioHandler.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/SoundRecipes.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "support/EngineTest.h"

namespace {

// The sound-service part of a game scene: the hub, and the service with its emitters as children.
void BuildGameScene(eng::World& world) {
    world.CreateGameObject("Hub")->AddComponent<User>();
    eng::GameObject* root = world.CreateGameObject("Audio");
    auto* audio = root->AddComponent<AudioHandler>();
    auto emitter = [&](const char* name, bool loop) {
        auto* s = world.CreateGameObject(name, &root->transform())->AddComponent<eng::AudioSource>();
        s->playOnAwake = false;
        s->loop = loop;
        return s;
    };
    audio->musicSource = emitter("Music", true);
    audio->soundSource = emitter("Sound", false);
    audio->soundLoopSource = emitter("Loop", true);
    for (int i = 0; i < 3; ++i)
        audio->channels.push_back({"channel " + std::to_string(i), emitter("Channel", i == 2)});
    audio->soundPatches = game_sounds::kPatches;
    audio->music = {{"game", "game"}, {"idle", "idle"}};
    // "jingle" is a long track played as an effect, so its one-shots are still sounding when counted.
    audio->clips = {{"draw", "draw"}, {"run", "run"}, {"electric_loop", "electric_loop"}, {"jingle", "idle"}};
    audio->defaultMusicOnState = true;
    audio->defaultSoundOnState = true;
}

class SoundService : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;

    void SetUp() override {
        AudioHandler::ResetClassState();
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        engine.AddModule<eng::Assets>();
        engine.AddModule<eng::TweenManager>();
        engine.AddModule<eng::AudioSystem>(eng::AudioOptions{eng::AudioBackend::Null, 32});
        auto scenes = std::make_shared<eng::FunctionSceneBuilder>();
        scenes->Add("start", [](eng::World&) {});
        scenes->Add("game", BuildGameScene);
        engine.scenes().SetBuilder(scenes);
    }
    void TearDown() override {
        AudioHandler::ResetClassState();
        User::instance = nullptr;
    }
    // Loads the game scene and runs its first frame.
    void LoadGame() {
        engine.scenes().LoadScene(User::kGameSceneIndex);
        Frames(2);
    }
    static AudioHandler& Audio() { return *AudioHandler::instance; }
    static eng::AudioSource& Channel(int i) {
        return *Audio().channels[static_cast<size_t>(i)].channelSource;
    }
};

struct StoredSwitches {
    int storedMusic;  // -1: no key
    int storedSounds;
    bool soundsBefore;  // the class-wide switch before the service reads the store
    bool musicOn;
    bool soundsOn;
};

class SoundSwitches : public SoundService, public ::testing::WithParamInterface<StoredSwitches> {};

TEST_P(SoundSwitches, AreReadFromTheStoreAndAStoredZeroLeavesThemAsTheyWere) {
    const StoredSwitches& c = GetParam();
    if (c.storedMusic >= 0) eng::Prefs::SetInt("music", c.storedMusic);
    if (c.storedSounds >= 0) eng::Prefs::SetInt("sounds", c.storedSounds);
    AudioHandler::soundsOn = c.soundsBefore;
    LoadGame();
    EXPECT_EQ(AudioHandler::musicOn(), c.musicOn);
    EXPECT_EQ(AudioHandler::soundsOn, c.soundsOn);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundSwitches,
                         ::testing::Values(StoredSwitches{-1, -1, false, true, true},  // editor defaults
                                           StoredSwitches{1, 1, false, true, true},
                                           StoredSwitches{0, 0, false, false, false},
                                           StoredSwitches{0, 0, true, false, true},  // 0 does not turn off
                                           StoredSwitches{1, 0, false, true, false}));

TEST_F(SoundService, SavingWritesBothSwitchesAsOneOrZero) {
    LoadGame();
    AudioHandler::SetMusicOn(false);
    AudioHandler::soundsOn = true;
    Audio().SaveAudioSettings();
    EXPECT_EQ(eng::Prefs::GetInt("music", -1), 0);
    EXPECT_EQ(eng::Prefs::GetInt("sounds", -1), 1);
}

TEST_F(SoundService, ALoopOnAChannelIsRefusedWithSoundsOffAndAMissingKeyStillGivesTheChannel) {
    LoadGame();
    AudioHandler::soundsOn = false;
    EXPECT_EQ(Audio().PlayClipLoop("run", 2), nullptr);
    EXPECT_FALSE(Channel(2).isPlaying());
    Audio().PlayClip("jingle");
    EXPECT_EQ(Audio().soundSource->oneShotsPlaying(), 0);

    AudioHandler::soundsOn = true;
    EXPECT_EQ(Audio().PlayClipLoop("no such clip", 2), &Audio().channels[2]);
    EXPECT_FALSE(Channel(2).isPlaying());
    EXPECT_EQ(Audio().PlayClipLoop("run", 2), &Audio().channels[2]);
    EXPECT_TRUE(Channel(2).isPlaying());
    EXPECT_EQ(Channel(2).clip, eng::SoundBank::Get("run"));
}

TEST_F(SoundService, ChannelOneShotsTakeTheirPitchAndEffectsOverlapOnTheSoundEmitter) {
    LoadGame();
    Audio().PlayClip("draw", 1.0f, 1.5f, 0);
    EXPECT_TRUE(Channel(0).isPlaying());
    EXPECT_FLOAT_EQ(Channel(0).pitch, 1.5f);
    Audio().PlayClip("jingle", 0.5f, 0.8f);
    EXPECT_FLOAT_EQ(Audio().soundSource->pitch, 0.8f);
    Audio().PlayClip("jingle");
    EXPECT_FLOAT_EQ(Audio().soundSource->pitch, 1.0f) << "the plain call plays at pitch 1";
    EXPECT_EQ(Audio().soundSource->oneShotsPlaying(), 2);
}

TEST_F(SoundService, MusicOnWhilePlayingDoesNotRestartItButLoadMusicDoes) {
    LoadGame();
    Audio().LoadMusic("game");
    eng::AudioSource& music = *Audio().musicSource;
    ASSERT_TRUE(music.isPlaying());
    RealSeconds(0.5);
    const float playedFor = music.time();
    ASSERT_GT(playedFor, 0.4f);
    AudioHandler::SetMusicOn(true);
    EXPECT_GE(music.time(), playedFor);
    Audio().LoadMusic("game");
    EXPECT_LT(music.time(), 0.05f);
    AudioHandler::SetMusicOn(false);
    EXPECT_FALSE(music.isPlaying());
    Audio().LoadMusic("idle");
    EXPECT_FALSE(music.isPlaying()) << "no music while it is switched off";
    AudioHandler::SetMusicOn(true);
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(SoundService, PlayRapidRepeatsOnGameTimeAndASecondCallReplacesTheFirst) {
    LoadGame();
    eng::AudioSource& sound = *Audio().soundSource;
    Audio().StopRapidPlay();  // nothing running: nothing happens
    Audio().PlayRapid("jingle", 0.25f);
    EXPECT_EQ(sound.oneShotsPlaying(), 1);
    const double start = time().time();
    while (time().time() < start + 0.2) engine.Tick();
    EXPECT_EQ(sound.oneShotsPlaying(), 1);
    while (time().time() < start + 0.27) engine.Tick();
    EXPECT_EQ(sound.oneShotsPlaying(), 2);

    Audio().PlayRapid("jingle", 1.0f);
    EXPECT_EQ(sound.oneShotsPlaying(), 3);
    const double second = time().time();
    while (time().time() < second + 0.6) engine.Tick();
    EXPECT_EQ(sound.oneShotsPlaying(), 3) << "the 0.25 s repetition was replaced";

    time().SetTimeScale(0.0f);
    RealSeconds(1.0);
    EXPECT_EQ(sound.oneShotsPlaying(), 3) << "the repetition waits on game time";
    time().SetTimeScale(1.0f);
    Audio().StopRapidPlay();
    RealSeconds(1.5);
    EXPECT_EQ(sound.oneShotsPlaying(), 3);
}

TEST_F(SoundService, PauseAndResumeReachTheServiceFromEveryNewHub) {
    LoadGame();
    AudioHandler* service = AudioHandler::instance;
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level == 0 ? "first game scene" : "after a reload");
        EXPECT_EQ(AudioHandler::instance, service) << "the first service of the process stays";
        Audio().LoadMusic("game");
        Audio().PlayClipLoop("run", 2);
        User::instance->PauseGame();
        EXPECT_TRUE(Audio().musicSource->isPaused());
        EXPECT_TRUE(Channel(2).isPaused());
        User::instance->ResumeGame();
        EXPECT_FALSE(Audio().musicSource->isPaused());
        EXPECT_TRUE(Audio().musicSource->isPlaying());
        EXPECT_TRUE(Channel(2).isPlaying());
        LoadGame();
    }
    EXPECT_EQ(world().FindObjectsOfType<AudioHandler>().size(), 2u) << "the persistent one and an inert copy";
    EXPECT_EQ(Audio().subscribedHub(), User::instance);
}

TEST_F(SoundService, ARestartSilencesMusicLoopAndChannelsBeforeTheSceneReloads) {
    LoadGame();
    Audio().LoadMusic("game");
    Audio().PlayClipLoop("electric_loop");
    Audio().PlayClipLoop("run", 2);
    Audio().PlayClip("draw", 1.0f, 1.0f, 0);
    User::instance->Restart();
    EXPECT_FALSE(Audio().musicSource->isPlaying());
    EXPECT_FALSE(Audio().soundLoopSource->isPlaying());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Channel(i).isPlaying()) << "channel " << i;
    Frames(2);
    EXPECT_FALSE(Audio().musicSource->isPlaying()) << "the next scene starts the music it needs";
}

}  // namespace
