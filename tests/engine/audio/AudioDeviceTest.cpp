// Voice bookkeeping of the device facade, on the null backend (the same pool logic serves OpenAL).
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"

namespace {

using eng::VoiceId;
using eng::VoiceParams;
using eng::VoiceState;

eng::AudioClipPtr Clip(float seconds, int channels = 1) {
    const auto frames = static_cast<size_t>(seconds * 1000.0f);
    return eng::AudioClip::FromFloat("test", channels, 1000, std::vector<float>(frames * channels, 0.25f));
}

// A larger number means more important: in the pool test below 255 keeps its voice and 10 gives
// way.
VoiceParams Priority(int p) {
    VoiceParams v;
    v.priority = p;
    return v;
}

TEST(NullAudioDevice, VoiceEndsAfterItsClipLengthOfRealTime) {
    eng::NullAudioDevice d(4);
    const VoiceId v = d.Play(Clip(0.5f), {});
    ASSERT_NE(v, 0u);
    // 29 steps of 1/60 s make about 0.483 s, just short of the 0.5 s clip.
    for (int i = 0; i < 29; ++i) d.Update(1.0f / 60.0f);
    EXPECT_TRUE(d.IsPlaying(v));
    EXPECT_NEAR(d.Offset(v), 29.0f / 60.0f, 1e-4);
    d.Update(1.0f / 60.0f);
    // The 30th step lands right on 0.5 s, where rounding could go either way. The 31st is clearly
    // past the end.
    d.Update(1.0f / 60.0f);
    EXPECT_EQ(d.State(v), VoiceState::Stopped);
    EXPECT_EQ(d.activeVoices(), 0);
}

TEST(NullAudioDevice, PitchScalesPlaybackTimeAndLoopsWrap) {
    eng::NullAudioDevice d(4);
    VoiceParams fast;
    fast.pitch = 2.0f;
    VoiceParams looping;
    looping.loop = true;
    const VoiceId a = d.Play(Clip(1.0f), fast);
    const VoiceId b = d.Play(Clip(1.0f), looping);
    // At pitch 2 this step covers 1.2 s of a 1 s clip, so the voice ends and its offset reads 0.
    d.Update(0.6f);
    EXPECT_NEAR(d.Offset(a), 0.0f, 1e-6) << "ended after 0.5 s at double speed";
    EXPECT_FALSE(d.IsPlaying(a));
    d.Update(0.6f);
    EXPECT_TRUE(d.IsPlaying(b));
    // Two steps of 0.6 s make 1.2 s, which wraps once around the 1 s clip to 0.2.
    EXPECT_NEAR(d.Offset(b), 0.2f, 1e-4);
}

TEST(NullAudioDevice, PauseHoldsTheOffsetAndDevicePauseFreezesEverything) {
    eng::NullAudioDevice d(4);
    const VoiceId a = d.Play(Clip(2.0f), {});
    const VoiceId b = d.Play(Clip(2.0f), {});
    d.Update(0.25f);
    d.Pause(a);
    d.Update(0.5f);
    EXPECT_EQ(d.State(a), VoiceState::Paused);
    EXPECT_NEAR(d.Offset(a), 0.25f, 1e-4);
    EXPECT_NEAR(d.Offset(b), 0.75f, 1e-4);
    // Only b is still moving at this point, held at 0.75 by the device pause. Voice a has its own
    // pause on top and needs its own Resume afterwards.
    d.SetDevicePaused(true);
    d.Update(0.5f);
    EXPECT_NEAR(d.Offset(b), 0.75f, 1e-4);
    EXPECT_EQ(d.State(b), VoiceState::Playing) << "a device pause does not change voice states";
    d.SetDevicePaused(false);
    d.Resume(a);
    d.Update(0.25f);
    EXPECT_NEAR(d.Offset(a), 0.5f, 1e-4);
    EXPECT_NEAR(d.Offset(b), 1.0f, 1e-4);
}

TEST(NullAudioDevice, FullPoolStealsTheLowestPriorityOldestVoice) {
    eng::NullAudioDevice d(3);
    const VoiceId music = d.Play(Clip(10), Priority(255));
    const VoiceId tickOld = d.Play(Clip(10), Priority(10));
    // Some time passes between the two ticks, so the first is plainly the older one at equal
    // priority.
    d.Update(0.1f);
    const VoiceId tickNew = d.Play(Clip(10), Priority(10));
    EXPECT_EQ(d.activeVoices(), 3);

    // All three slots are taken. Priority 128 beats both ticks at 10 but not the music at 255, so
    // one of the ticks has to go and age decides which.
    const VoiceId shot = d.Play(Clip(10), Priority(128));
    ASSERT_NE(shot, 0u);
    EXPECT_EQ(d.State(tickOld), VoiceState::Stopped) << "the oldest of the least important gives way";
    EXPECT_TRUE(d.IsPlaying(tickNew));
    EXPECT_TRUE(d.IsPlaying(music));
    EXPECT_TRUE(d.IsPlaying(shot));
    EXPECT_EQ(d.Offset(shot), 0.0f);
    // Commands through the dead id must not touch the voice that took its slot.
    d.Stop(tickOld);
    EXPECT_TRUE(d.IsPlaying(shot));

    // A sound less important than everything playing is dropped.
    EXPECT_EQ(d.Play(Clip(10), Priority(5)), 0u);
    // The refused sound must not have cost a playing voice its slot.
    EXPECT_TRUE(d.IsPlaying(tickNew));
}

TEST(NullAudioDevice, StoppedVoiceFreesItsSlotAndItsClip) {
    eng::NullAudioDevice d(1);
    auto clip = Clip(1.0f);
    // The weak pointer watches the clip without owning it. Once the local pointer is reset, the
    // voice is the only owner left, so expiry shows the moment the voice lets go.
    std::weak_ptr<const eng::AudioClip> watch = clip;
    const VoiceId v = d.Play(clip, {});
    clip.reset();
    EXPECT_FALSE(watch.expired()) << "a playing voice keeps its clip alive";
    d.Stop(v);
    EXPECT_TRUE(watch.expired());
    EXPECT_NE(d.Play(Clip(1.0f), Priority(0)), 0u) << "the slot is free again";
}

TEST(NullAudioDevice, EmptyOrMissingClipsDoNotPlay) {
    eng::NullAudioDevice d(2);
    EXPECT_EQ(d.Play(nullptr, {}), 0u);
    EXPECT_EQ(d.Play(eng::AudioClip::FromFloat("empty", 1, 44100, {}), {}), 0u);
    // 0 is the id of no voice, and asking for its state is allowed, so callers need not check what
    // Play returned.
    EXPECT_EQ(d.State(0), VoiceState::Stopped);
    EXPECT_EQ(d.activeVoices(), 0);
}

TEST(NullAudioDevice, NonFiniteControlsFallBackToNeutral) {
    eng::NullAudioDevice d(1);
    VoiceParams p;
    p.gain = std::numeric_limits<float>::quiet_NaN();
    p.pitch = std::numeric_limits<float>::infinity();
    const VoiceId v = d.Play(Clip(1.0f), p);
    d.Update(0.5f);
    EXPECT_NEAR(d.Offset(v), 0.5f, 1e-4) << "infinite pitch became 1";
    // gainOf takes a slot index, not a voice id. The pool has one slot, so 0 is this voice, and
    // its NaN gain has become 1.
    EXPECT_EQ(d.gainOf(0), 1.0f);
}

// samples counts single values across all channels, while expectFrames counts whole frames with
// one value per channel.
struct BadClip {
    const char* name;
    int channels, rate;
    size_t samples;
    size_t expectFrames;
};
class AudioClipValidation : public testing::TestWithParam<BadClip> {};
TEST_P(AudioClipValidation, BadInputGivesOneWarningAndASafeClip) {
    eng::log::Capture capture;
    auto c = eng::AudioClip::FromFloat(GetParam().name, GetParam().channels, GetParam().rate,
                                       std::vector<float>(GetParam().samples, 0.1f));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_EQ(c->frames(), GetParam().expectFrames);
    // Holds for the zero_rate case too, so a length computed from the rate never divides by zero.
    EXPECT_GT(c->sampleRate(), 0);
}
// An unsupported channel count or rate leaves an empty clip. With 101 samples in two channels, 50
// whole frames are kept and the odd sample is dropped.
INSTANTIATE_TEST_SUITE_P(Clips, AudioClipValidation,
                         testing::Values(BadClip{"three_channels", 3, 44100, 300, 0},
                                         BadClip{"zero_rate", 1, 0, 100, 0},
                                         BadClip{"partial_frame", 2, 44100, 101, 50}));

TEST(AudioClip, NonFiniteSamplesBecomeSilence) {
    eng::log::Capture capture;
    auto c = eng::AudioClip::FromFloat("nan", 1, 100, {0.5f, std::numeric_limits<float>::quiet_NaN(), -0.5f});
    EXPECT_EQ(c->samples()[1], 0.0f);
    EXPECT_EQ(c->Peak(), 0.5f);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "non-finite"));
}

TEST(AudioClip, Pcm16RoundTrip) {
    auto c = eng::AudioClip::FromPcm16("pcm", 2, 22050, {0, 16384, -32768, 32767});
    EXPECT_EQ(c->frames(), 2u);
    // Samples are divided by 32768: 16384 gives 0.5 and -32768 gives exactly -1. The largest
    // value, 32767, ends up just below 1 and has to convert back unchanged.
    EXPECT_FLOAT_EQ(c->samples()[1], 0.5f);
    EXPECT_FLOAT_EQ(c->samples()[2], -1.0f);
    EXPECT_EQ(c->ToPcm16()[3], 32767);
    EXPECT_NEAR(c->length(), 2.0f / 22050.0f, 1e-9);
}

}  // namespace
