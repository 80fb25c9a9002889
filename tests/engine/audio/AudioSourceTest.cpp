// Emitters in a running engine with the null device: play, one-shots, pause, stop, and the frame sync.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

namespace {

// One frame is one millisecond at this rate, so Clip(0.5f) holds 500 samples. Their value is
// constant because the tests using them look at timing, voices and gain, not at the waveform.
eng::AudioClipPtr Clip(float seconds) {
    return eng::AudioClip::FromFloat("tone", 1, 1000,
                                     std::vector<float>(static_cast<size_t>(seconds * 1000), 0.3f));
}

// The member initialisers run in declaration order before a test's body, so the audio module is in
// the engine before MakeSource adds an emitter.
class AudioSourceTest : public testing_support::EngineTest {
protected:
    eng::AudioSystem& audio =
        engine.AddModule<eng::AudioSystem>(eng::AudioOptions{eng::AudioBackend::Null, 8});
    // The cast holds because the module was created with the Null backend, and this member must
    // stay declared after `audio`, which it reads. The reference is bound once and does not follow
    // ReplaceDevice, so a test that swaps the device needs its own pointer to the new one.
    eng::NullAudioDevice& device = static_cast<eng::NullAudioDevice&>(audio.device());

    // The fields are set after AddComponent has returned, so playOnAwake has to be read later than
    // that. With the default null clip the emitter has nothing of its own to play, which leaves
    // one-shots as its only sounds.
    eng::AudioSource& MakeSource(eng::AudioClipPtr clip = nullptr, bool playOnAwake = false) {
        eng::GameObject* go = world().CreateGameObject("speaker");
        auto* s = go->AddComponent<eng::AudioSource>();
        s->clip = std::move(clip);
        s->playOnAwake = playOnAwake;
        return *s;
    }
};

TEST_F(AudioSourceTest, PlayRunsForTheClipLengthOnTheEnginesClock) {
    auto& s = MakeSource(Clip(0.5f));
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    RealSeconds(0.25);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25f, 0.02f);
    RealSeconds(0.3);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, SlowMotionDoesNotStretchSounds) {
    time().SetTimeScale(0.2f);
    auto& s = MakeSource(Clip(0.5f));
    s.Play();
    // If the time scale applied, 0.55 s would advance the clip by just 0.11 s and it would still
    // be playing.
    RealSeconds(0.55);
    EXPECT_FALSE(s.isPlaying()) << "sounds run on real time";
}

TEST_F(AudioSourceTest, WorldSoundsCanFollowTheTimeScale) {
    auto& slowed = MakeSource(Clip(0.5f));
    slowed.followTimeScale = true;
    auto& ui = MakeSource(Clip(0.5f));
    time().SetTimeScale(0.5f);
    slowed.Play();
    ui.Play();
    // `ui` keeps the default followTimeScale and ends after 0.5 s, while `slowed` has advanced 0.6
    // * 0.5 = 0.3 s into its clip.
    RealSeconds(0.6);
    EXPECT_FALSE(ui.isPlaying());
    EXPECT_TRUE(slowed.isPlaying()) << "half speed: the clip lasts a second";
    EXPECT_NEAR(slowed.time(), 0.3f, 0.02f);
    time().SetTimeScale(0.01f);  // far below the floor: the pitch stops at kMinTimePitch
    RealSeconds(0.5);
    // A scale of 0.01 taken as it stands would add 0.005 s over this half second; the floor adds
    // 0.5 * kMinTimePitch instead.
    EXPECT_NEAR(slowed.time(), 0.3f + 0.5f * eng::AudioSource::kMinTimePitch, 0.02f);
}

TEST_F(AudioSourceTest, OneShotsOverlapOnOneEmitterAndCountAsPlaying) {
    auto& s = MakeSource();
    s.PlayOneShot(Clip(0.3f));
    RealSeconds(0.2);
    s.PlayOneShot(Clip(0.3f), 0.5f);
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    EXPECT_EQ(device.activeVoices(), 2);
    EXPECT_TRUE(s.isPlaying());
    // This leads to 0.35 s: the first one-shot ended at 0.3 s, and the second, begun at 0.2 s,
    // lasts until 0.5 s.
    RealSeconds(0.15);
    EXPECT_EQ(s.oneShotsPlaying(), 1) << "the first ended, the second still rings";
    EXPECT_TRUE(s.isPlaying());
    RealSeconds(0.2);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsButResumesWhenPaused) {
    auto& s = MakeSource(Clip(2.0f));
    s.Play();
    RealSeconds(0.5);
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    RealSeconds(0.5);
    EXPECT_NEAR(s.time(), 0.5f, 0.02f);
    s.Play();  // resumes where it was
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5f, 0.02f);
    s.Play();  // playing: restarts
    EXPECT_NEAR(s.time(), 0.0f, 1e-6);
}

TEST_F(AudioSourceTest, PauseAndStopCoverOneShotsToo) {
    auto& s = MakeSource(Clip(2.0f));
    s.Play();
    s.PlayOneShot(Clip(2.0f));
    s.Pause();
    RealSeconds(0.5);
    // One Pause call holds both the main clip and the one-shot, and the device still counts paused
    // voices as active until Stop releases them.
    EXPECT_EQ(device.activeVoices(), 2) << "paused voices keep their slots";
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(device.activeVoices(), 0);
}

TEST_F(AudioSourceTest, LoopingClipKeepsPlaying) {
    auto& s = MakeSource(Clip(0.2f));
    s.loop = true;
    s.Play();
    RealSeconds(1.0);
    EXPECT_TRUE(s.isPlaying());
    s.loop = false;  // takes effect at the end of the frame
    // The pass in progress has at most 0.2 s to go, so 0.3 s is enough for the change to be picked
    // up and the clip to run out.
    RealSeconds(0.3);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachTheVoiceAtTheEndOfTheFrame) {
    auto& s = MakeSource(Clip(5.0f));
    s.volume = 0.5f;
    s.Play();
    // No frame has run yet, so Play itself hands over the volume. Later writes to the field wait
    // for the sync, hence the Frames(1) before each check below.
    EXPECT_FLOAT_EQ(device.gainOf(0), 0.5f);
    s.volume = 0.8f;
    Frames(1);
    EXPECT_FLOAT_EQ(device.gainOf(0), 0.8f);
    s.mute = true;
    Frames(1);
    EXPECT_FLOAT_EQ(device.gainOf(0), 0.0f);
    EXPECT_TRUE(s.isPlaying()) << "muted sounds keep playing";
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnTheFirstFrameAndAgainOnReEnable) {
    auto& s = MakeSource(Clip(5.0f), true);
    EXPECT_FALSE(s.isPlaying());
    Frames(1);
    EXPECT_TRUE(s.isPlaying());
    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.isPlaying()) << "disabling stops";
    EXPECT_EQ(device.activeVoices(), 0);
    s.gameObject().SetActive(true);
    // Unlike the first start, re-enabling starts the sound at once, with no frame in between.
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, DestroyingTheEmitterStopsItsSounds) {
    auto& s = MakeSource(Clip(5.0f));
    s.Play();
    s.PlayOneShot(Clip(5.0f));
    world().Destroy(&s.gameObject());
    Frames(1);
    EXPECT_EQ(device.activeVoices(), 0);
}

TEST_F(AudioSourceTest, ApplicationPauseFreezesAllSounds) {
    auto& s = MakeSource(Clip(1.0f));
    s.Play();
    RealSeconds(0.2);
    engine.SetApplicationPaused(true);
    // The pause outlasts the 1 s clip, so a clock that kept running would have ended it. Unlike
    // AudioSource::Pause, an application pause leaves isPlaying() true. After the resume the clip
    // reaches 0.2 + 0.85 = 1.05 s and is over.
    RealSeconds(2.0);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.2f, 0.02f);
    engine.SetApplicationPaused(false);
    RealSeconds(0.85);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, ListenerPoseReachesTheDeviceAndTheLastEnabledHears) {
    eng::GameObject* cam = world().CreateGameObject("camera");
    cam->transform().SetPosition({1, 2, 3});
    cam->AddComponent<eng::AudioListener>();
    Frames(1);
    EXPECT_EQ(device.listenerPosition(), eng::Vec3(1, 2, 3));

    // The capture begins after the first listener is in place, so the warning counted below comes
    // from having a second one enabled.
    eng::log::Capture capture;
    eng::GameObject* other = world().CreateGameObject("other");
    other->transform().SetPosition({-5, 0, 0});
    other->AddComponent<eng::AudioListener>();
    Frames(1);
    EXPECT_EQ(device.listenerPosition(), eng::Vec3(-5, 0, 0));
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    other->SetActive(false);
    Frames(1);
    EXPECT_EQ(device.listenerPosition(), eng::Vec3(1, 2, 3));
}

TEST_F(AudioSourceTest, MasterVolumeIsClamped) {
    audio.SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.25f);
    audio.SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f);
}

class NoAudioSystemTest : public testing_support::EngineTest {};

TEST_F(NoAudioSystemTest, EmitterWithoutAudioSystemWarnsOnceAndStaysSilent) {
    eng::log::Capture capture;
    auto* s = world().CreateGameObject("speaker")->AddComponent<eng::AudioSource>();
    s->clip = Clip(1.0f);
    s->Play();
    s->PlayOneShot(Clip(1.0f));
    Frames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

// A tool that chooses the output once the engine is made (a run rendered to a file) swaps the device before
// anything plays; with an emitter live it must refuse rather than orphan that emitter's voices.
TEST_F(AudioSourceTest, TheDeviceCanBeReplacedOnlyBeforeAnyEmitterIsLive) {
    audio.SetMasterVolume(0.4f);
    auto replacement = std::make_unique<eng::NullAudioDevice>(4);
    // The raw pointer is taken before the move, which leaves `replacement` null. After the swap
    // the fixture's `device` no longer names the device in use.
    eng::NullAudioDevice* fresh = replacement.get();
    ASSERT_TRUE(audio.ReplaceDevice(std::move(replacement)));
    EXPECT_EQ(&audio.device(), fresh);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.4f) << "the master volume carries over";

    auto& s = MakeSource(Clip(1.0f));
    s.Play();
    Frames(1);
    EXPECT_EQ(fresh->audibleVoices(), 1) << "the emitter plays on the new device";
    eng::log::Capture capture;
    EXPECT_FALSE(audio.ReplaceDevice(std::make_unique<eng::NullAudioDevice>(4)));
    EXPECT_EQ(&audio.device(), fresh);
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 1u);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, AMutedEmitterKeepsPlayingButIsNotAudible) {
    auto& s = MakeSource(Clip(1.0f));
    s.Play();
    s.PlayOneShot(Clip(1.0f));
    Frames(1);
    EXPECT_EQ(device.audibleVoices(), 2);
    s.mute = true;
    // The mute covers the one-shot as well as the main clip, and takes a frame to reach the device
    // in both directions.
    Frames(1);
    EXPECT_EQ(device.audibleVoices(), 0);
    EXPECT_TRUE(s.isPlaying());
    s.mute = false;
    Frames(1);
    EXPECT_EQ(device.audibleVoices(), 2);
}

}  // namespace
