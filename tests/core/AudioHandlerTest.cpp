/*
 * Runs the sound service in a small game scene on a null audio device and checks what it plays,
 * stores, logs and announces. The fixture installs the engine modules and a scene builder; a test
 * then loads the game scene, calls the service through its class-wide instance and reads the
 * outcome from the emitters, the store, the log or the device. The switches and the instance are
 * class-wide and outlive a scene, so they are reset around each test. Whatever the service should
 * find at start-up has to be set before the scene is loaded.
 */
#include "core/AudioHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SoundRecipes.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Log.h"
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
        // Keeps the emitter silent until the service starts it, so the playing checks see only
        // what a test asked for.
        s->playOnAwake = false;
        s->loop = loop;
        return s;
    };
    audio->musicSource = emitter("Music", true);
    audio->soundSource = emitter("Sound", false);
    audio->soundLoopSource = emitter("Loop", true);
    // The names matter: the request table expects "channel 0" and "channel 2" in the
    // announcements. Only the last channel is created looping, and it is the one the tests pass to
    // PlayClipLoop.
    for (int i = 0; i < 3; ++i)
        audio->channels.push_back({"channel " + std::to_string(i), emitter("Channel", i == 2)});
    audio->soundPatches = game_sounds::kPatches;
    // Left is the key a caller passes, right the name of a sound in the bank. The two can differ,
    // as they do for "jingle" below.
    audio->music = {{"game", "game"}, {"idle", "idle"}};
    // "jingle" is a long track played as an effect, so its one-shots are still sounding when counted.
    audio->clips = {{"draw", "draw"}, {"run", "run"}, {"electric_loop", "electric_loop"}, {"jingle", "idle"}};
    // These apply when the store has no key for a switch, which is the first row of the
    // stored-switches table.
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
        // The Null backend is a precondition of Audible(), which casts the device to that type.
        engine.AddModule<eng::AudioSystem>(eng::AudioOptions{eng::AudioBackend::Null, 32});
        auto scenes = std::make_shared<eng::FunctionSceneBuilder>();
        scenes->Add("start", [](eng::World&) {});
        // The scene is loaded by index, so its place in this sequence has to agree with
        // User::kGameSceneIndex.
        scenes->Add("game", BuildGameScene);
        engine.scenes().SetBuilder(scenes);
    }
    void TearDown() override {
        AudioHandler::ResetClassState();
        // The pointer is static and would otherwise still name a hub from this test's world when
        // the next test starts.
        User::instance = nullptr;
    }
    // Loads the game scene and runs its first frame.
    void LoadGame() {
        engine.scenes().LoadScene(User::kGameSceneIndex);
        Frames(2);
    }
    // Dereferences without a check, so a test has to call LoadGame() before using this or
    // Channel().
    static AudioHandler& Audio() { return *AudioHandler::instance; }
    static eng::AudioSource& Channel(int i) {
        return *Audio().channels[static_cast<size_t>(i)].channelSource;
    }
    // What the output would let a player hear now.
    int Audible() {
        engine.RunFrames(1);  // the emitters hand their settings to the voices at the end of a frame
        return static_cast<eng::NullAudioDevice&>(engine.GetModule<eng::AudioSystem>()->device())
            .audibleVoices();
    }
};

// One row: the store's contents and the sounds switch before the scene loads, then both switches
// as expected afterwards.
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
    // A missing key and a stored 0 are different cases: without the key the music ends up on by
    // default, with 0 it ends up off.
    if (c.storedMusic >= 0) eng::Prefs::SetInt("music", c.storedMusic);
    if (c.storedSounds >= 0) eng::Prefs::SetInt("sounds", c.storedSounds);
    // Has to come before LoadGame(), because the service reads the store while the scene starts
    // and a stored 0 keeps whatever is here.
    AudioHandler::soundsOn = c.soundsBefore;
    LoadGame();
    EXPECT_EQ(AudioHandler::musicOn(), c.musicOn);
    EXPECT_EQ(AudioHandler::soundsOn, c.soundsOn);
}

// The third and fourth rows store the same zeros and differ only in the earlier sounds switch. It
// comes out false in one and true in the other, so the result there is the earlier value and not
// the stored one.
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
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(eng::Prefs::GetInt("music", -1), 0);
    EXPECT_EQ(eng::Prefs::GetInt("sounds", -1), 1);
}

// The returned pointer says whether the request was accepted, not whether something sounds: it is
// null with sounds off, but an unknown key still yields the channel while its emitter stays idle.
TEST_F(SoundService, ALoopOnAChannelIsRefusedWithSoundsOffAndAMissingKeyStillGivesTheChannel) {
    LoadGame();
    AudioHandler::soundsOn = false;
    EXPECT_EQ(Audio().PlayClipLoop("run", 2), nullptr);
    EXPECT_FALSE(Channel(2).isPlaying());
    Audio().PlayClip("jingle");
    EXPECT_EQ(Audio().soundSource->oneShotsPlaying(), 0);

    AudioHandler::soundsOn = true;
    // The result points into the channels vector itself, so adding channels later could leave a
    // kept pointer dangling.
    EXPECT_EQ(Audio().PlayClipLoop("no such clip", 2), &Audio().channels[2]);
    EXPECT_FALSE(Channel(2).isPlaying());
    EXPECT_EQ(Audio().PlayClipLoop("run", 2), &Audio().channels[2]);
    EXPECT_TRUE(Channel(2).isPlaying());
    EXPECT_EQ(Channel(2).clip, eng::SoundBank::Get("run"));
}

// The third argument is the pitch and the fourth the channel index; without an index the clip goes
// to the shared sound emitter. Pitch belongs to the emitter, so the latest call decides it, yet
// the earlier one-shot keeps running and both are counted.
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
    // Half a second was run; the margin allows for frame steps. The track must be well past its
    // start, or a restart could not be told from carrying on.
    ASSERT_GT(playedFor, 0.4f);
    AudioHandler::SetMusicOn(true);
    // No frame runs between the two readings, so a smaller time could only come from a restart.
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

// The first repetition sounds at once and the next one interval later. With 0.25 s the count is 1
// at 0.2 s and 2 at 0.27 s. The long "jingle" keeps earlier one-shots alive, so the count only
// grows during the test.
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

    // A new call also sounds at once, which takes the count from 2 to 3, and its own next
    // repetition is due a full second later.
    Audio().PlayRapid("jingle", 1.0f);
    EXPECT_EQ(sound.oneShotsPlaying(), 3);
    const double second = time().time();
    while (time().time() < second + 0.6) engine.Tick();
    // At 0.6 s the old interval would have added at least two more, while the new one is not due
    // before 1.0 s.
    EXPECT_EQ(sound.oneShotsPlaying(), 3) << "the 0.25 s repetition was replaced";

    time().SetTimeScale(0.0f);
    // About 0.4 s of game time is still to go. A full real second would cover that if the
    // repetition ran on real time.
    RealSeconds(1.0);
    EXPECT_EQ(sound.oneShotsPlaying(), 3) << "the repetition waits on game time";
    time().SetTimeScale(1.0f);
    Audio().StopRapidPlay();
    // Game time flows again for longer than the remaining wait, so an unchanged count shows that
    // the stop took effect.
    RealSeconds(1.5);
    EXPECT_EQ(sound.oneShotsPlaying(), 3);
}

TEST_F(SoundService, PauseAndResumeReachTheServiceFromEveryNewHub) {
    LoadGame();
    AudioHandler* service = AudioHandler::instance;
    // The reload at the end of each turn replaces the hub but not the service, so the second turn
    // passes only if the service has moved its subscription to the new hub. User::instance is read
    // afresh for the same reason.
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
        // Not being paused is not enough: an emitter that had been stopped would pass that check
        // too.
        EXPECT_TRUE(Audio().musicSource->isPlaying());
        EXPECT_TRUE(Channel(2).isPlaying());
        LoadGame();
    }
    // Each load builds another service object. The copy from the previous scene is gone by now,
    // which leaves the persistent one and that of the current scene.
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
    // Checked before any frame runs, so the silence comes from the restart call itself and not
    // from the old scene being torn down.
    EXPECT_FALSE(Audio().musicSource->isPlaying());
    EXPECT_FALSE(Audio().soundLoopSource->isPlaying());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Channel(i).isPlaying()) << "channel " << i;
    Frames(2);
    EXPECT_FALSE(Audio().musicSource->isPlaying()) << "the next scene starts the music it needs";
}

// Sounds are played by key; a key with no clip used to play nothing without a word, so a scene that filled
// neither dictionary was a silent game nobody was told about.
TEST_F(SoundService, AKeyWithNoClipWarnsOncePerKeyAndSaysWhy) {
    LoadGame();
    // The key exists but its bank name does not, which is a different failure from an unknown key
    // and has its own message.
    Audio().clips["ghost"] = "no_such_bank_sound";
    // Opened after the scene has loaded, so that warnings from loading cannot enter the count.
    eng::log::Capture capture;
    Audio().PlayClip("missing");
    Audio().PlayClip("missing");
    Audio().PlayClip("missing", 1.0f, 1.0f, 0);
    Audio().PlayClip("ghost");
    Audio().LoadMusic("missing");
    // "missing" warns once as an effect, and neither the repeat nor the call on a channel adds to
    // it. "ghost" is the second warning. "missing" as music is the third, because music keys are
    // tracked apart from effect keys.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 3u)
        << "one per key: the effect, the bad entry, the music";
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "no effect clip for the key 'missing'"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "'ghost' names the sound 'no_such_bank_sound'"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "no music clip for the key 'missing'"));
    EXPECT_EQ(Audio().soundSource->oneShotsPlaying(), 0);
}

struct Request {
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*play)(AudioHandler&);
    const char* key;
    const char* channel;
    const char* mode;
    bool found;
};

class SoundRequests : public SoundService, public ::testing::WithParamInterface<Request> {};

TEST_P(SoundRequests, AreAnnouncedWithTheirEmitterModeClipAndSwitch) {
    LoadGame();
    std::vector<AudioHandler::SoundRequest> seen;
    std::vector<std::string> keys;  // the request's views live only during the announcement
    // The signal is class-wide and the handler refers to local vectors. The scoped connection is
    // declared after them, so it is dropped before they are destroyed.
    eng::ScopedConnection connection(
        AudioHandler::onAnySound.Subscribe([&](const AudioHandler::SoundRequest& r) {
            // The copy is good for its flags only; its text views are dead once the handler
            // returns, which is why the strings are built here.
            seen.push_back(r);
            keys.emplace_back(std::string(r.key) + "|" + std::string(r.channel) + "|" + std::string(r.mode));
        }));
    eng::log::Capture quiet;
    // A request is announced with the switches off as well, carrying on = false. Both switches are
    // set because the music row depends on the other one.
    for (bool on : {true, false}) {
        AudioHandler::SetSoundsOn(on);
        AudioHandler::SetMusicOn(on);
        seen.clear();
        keys.clear();
        GetParam().play(Audio());
        // Stops the test here when nothing was announced, since the lines below index the first
        // element.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(keys[0], std::string(GetParam().key) + "|" + GetParam().channel + "|" + GetParam().mode);
        EXPECT_EQ(seen[0].found, GetParam().found);
        EXPECT_EQ(seen[0].on, on);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundRequests,
    ::testing::Values(
        Request{"OneShot", [](AudioHandler& a) { a.PlayClip("jingle"); }, "jingle", "sound", "oneshot", true},
        Request{"OnAChannel", [](AudioHandler& a) { a.PlayClip("draw", 1, 1, 0); }, "draw", "channel 0",
                "oneshot", true},
        Request{"Loop", [](AudioHandler& a) { a.PlayClipLoop("electric_loop"); }, "electric_loop", "loop",
                "loop", true},
        Request{"LoopOnAChannel", [](AudioHandler& a) { a.PlayClipLoop("run", 2); }, "run", "channel 2",
                "loop", true},
        Request{"Repeat", [](AudioHandler& a) { a.PlayRapid("jingle", 0.5f); }, "jingle", "sound", "repeat",
                true},
        Request{"Music", [](AudioHandler& a) { a.LoadMusic("game"); }, "game", "music", "loop", true},
        Request{"Missing", [](AudioHandler& a) { a.PlayClip("nothing"); }, "nothing", "sound", "oneshot",
                false}),
    [](const ::testing::TestParamInfo<Request>& i) { return std::string(i.param.name); });

// The settings' sounds switch must be heard: a loop that is already running (the gunner's steps, a hum)
// falls silent with it and comes back with it, and no new effect sounds while it is off.
TEST_F(SoundService, TurningSoundsOffMutesWhatIsSoundingAndTurningThemOnBringsItBack) {
    LoadGame();
    // Leaves only effects to be counted: two loops and one one-shot make the 3 below.
    AudioHandler::SetMusicOn(false);
    Audio().PlayClipLoop("run", 2);
    Audio().PlayClipLoop("electric_loop");
    Audio().PlayClip("jingle");
    ASSERT_EQ(Audible(), 3);

    AudioHandler::SetSoundsOn(false);
    EXPECT_EQ(Audible(), 0);
    Audio().PlayClip("jingle");
    EXPECT_EQ(Audible(), 0);
    EXPECT_TRUE(Channel(2).isPlaying()) << "muted, not stopped: it is heard again where it has got to";

    AudioHandler::SetSoundsOn(true);
    // Still 3 and not 4: the effect asked for while sounds were off was dropped, not kept for
    // later.
    EXPECT_EQ(Audible(), 3);

    // The switch is a plain class-wide field as well: set directly, the emitters follow within a frame.
    AudioHandler::soundsOn = false;
    EXPECT_EQ(Audible(), 0);
    AudioHandler::soundsOn = true;
    EXPECT_EQ(Audible(), 3);
}

// The start screen asks for "idle" while the music is off; turning the music on must play it, and the track
// asked for last wins.
TEST_F(SoundService, MusicTurnedOnPlaysTheTrackAskedForWhileItWasOff) {
    LoadGame();
    AudioHandler::SetMusicOn(false);
    // The request is remembered though nothing plays, and the switch below picks it up.
    Audio().LoadMusic("idle");
    EXPECT_FALSE(Audio().musicSource->isPlaying());
    AudioHandler::SetMusicOn(true);
    EXPECT_TRUE(Audio().musicSource->isPlaying());
    EXPECT_EQ(Audio().musicSource->clip, eng::SoundBank::Get("idle"));

    AudioHandler::SetMusicOn(false);
    EXPECT_EQ(Audible(), 0);
    Audio().LoadMusic("game");
    AudioHandler::SetMusicOn(true);
    EXPECT_EQ(Audio().musicSource->clip, eng::SoundBank::Get("game"));
    EXPECT_LT(Audio().musicSource->time(), 0.05f) << "from its beginning";
    EXPECT_EQ(Audible(), 1);

    // An emitter started by something else (set to play when it wakes, say) is not heard while its switch
    // is off either.
    AudioHandler::SetMusicOn(false);
    AudioHandler::SetSoundsOn(false);
    // Goes straight to the emitter, past the service's own check of the switch, so silence here
    // has to come from muting.
    Audio().musicSource->Play();
    Channel(2).clip = eng::SoundBank::Get("run");
    Channel(2).Play();
    EXPECT_EQ(Audible(), 0);
}

}  // namespace
