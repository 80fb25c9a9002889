// OpenAL Soft's loopback device: the real mixer, rendered only when asked, so what a sound becomes is
// measured at exact sample positions, independent of the machine's clock and load.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/OpenAlAudioDevice.h"

namespace {

// Clips and the loopback mix share this rate, so a time in seconds times kRate is an index into
// both.
constexpr int kRate = 44100;

eng::AudioClipPtr Tone(float seconds, float hz) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(6.2831853f * hz * i / kRate);
    return eng::AudioClip::FromFloat("tone", 1, kRate, std::move(s));
}

// `left` grows with each Render call and is not cleared within a test, so the times given to Peak
// count from the test's first rendered sample, not from the latest call.
class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        dev = eng::OpenAlAudioDevice::OpenLoopback(8, kRate, &why);
        ASSERT_NE(dev, nullptr) << why;
    }
    // Renders the next seconds and appends them (left channel) to the recording.
    void Render(double seconds) {
        // The device writes interleaved stereo, two floats per frame, and Render is told frames:
        // 0.1 s is 4410 frames in 8820 floats.
        std::vector<float> stereo(static_cast<size_t>(seconds * kRate) * 2);
        ASSERT_TRUE(dev->Render(stereo.data(), static_cast<int>(stereo.size() / 2)));
        for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    }
    // Looks at samples from `from` up to but not including `to`, cut to what was recorded. An
    // empty range gives 0, so a silence check means something only where audio has been rendered.
    float Peak(double from, double to) const {
        float p = 0.0f;
        for (size_t i = static_cast<size_t>(from * kRate); i < std::min(left.size(), size_t(to * kRate)); ++i)
            p = std::max(p, std::fabs(left[i]));
        return p;
    }
    std::unique_ptr<eng::OpenAlAudioDevice> dev;
    std::vector<float> left;
};

TEST_F(Loopback, ATonePlaysWhereItWasStartedForItsLengthAtItsPitch) {
    EXPECT_TRUE(dev->isLoopback());
    EXPECT_EQ(dev->loopbackSampleRate(), kRate);
    const auto clip = Tone(0.2f, 440.0f);
    // The tone starts after 0.05 s and so fills 0.05 to 0.25 s of the recording; the Peak windows
    // below keep 0.01 s clear of both edges.
    Render(0.05);
    const eng::VoiceId v = dev->Play(clip, {});
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(dev->IsPlaying(v));
    Render(0.3);
    EXPECT_FALSE(dev->IsPlaying(v)) << "0.3 s rendered: the 0.2 s tone has ended";

    EXPECT_LT(Peak(0.0, 0.05), 1e-4f) << "silence before the tone";
    EXPECT_GT(Peak(0.06, 0.24), 0.1f);
    EXPECT_LT(Peak(0.26, 0.35), 1e-4f) << "silence after it";
    // These start values make the ASSERT_LT below fail if no sample is loud enough, before the
    // unsigned subtraction could wrap.
    size_t first = left.size(), last = 0;
    for (size_t i = 0; i < left.size(); ++i)
        if (std::fabs(left[i]) > 0.05f) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last);
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, 0.2, 0.005) << "the whole tone, once";
    int crossings = 0;
    // `half` is 2205 samples, or 0.05 s, so the window around the middle spans 0.1 s.
    const size_t mid = (first + last) / 2, half = kRate / 20;
    for (size_t i = mid - half + 1; i < mid + half; ++i)
        crossings += (left[i - 1] < 0.0f) != (left[i] < 0.0f);
    EXPECT_NEAR(crossings, 88, 4) << "440 Hz is 88 zero crossings in 0.1 s";
}

TEST_F(Loopback, ADevicePauseSilencesTheMixAndTheResumeGoesOnWhereItStopped) {
    const auto clip = Tone(0.3f, 440.0f);
    const eng::VoiceId v = dev->Play(clip, {});
    // The recording runs: tone from 0 to 0.1 s, paused to 0.3 s, the remaining 0.2 s of tone to
    // 0.5 s, then silence to 0.6 s.
    Render(0.1);
    dev->SetDevicePaused(true);
    Render(0.2);
    EXPECT_TRUE(dev->IsPlaying(v)) << "a device pause keeps the voice's state";
    dev->SetDevicePaused(false);
    Render(0.3);
    EXPECT_GT(Peak(0.02, 0.09), 0.1f);
    EXPECT_LT(Peak(0.11, 0.29), 1e-4f) << "nothing is mixed while the device is paused";
    EXPECT_GT(Peak(0.31, 0.48), 0.1f) << "the rest of the tone after the resume";
    EXPECT_LT(Peak(0.52, 0.6), 1e-4f) << "and no more than the rest";
}

TEST(LoopbackDevice, OnlyALoopbackDeviceRendersOnRequest) {
    std::string why;
    auto dev =
        eng::OpenAlAudioDevice::Open(8, &why);  // the suite's default device: OpenAL Soft's null output
    if (!dev) GTEST_SKIP() << why;
    std::vector<float> out(64);
    EXPECT_FALSE(dev->isLoopback());
    EXPECT_EQ(dev->loopbackSampleRate(), 0);
    // 32 stereo frames fill the 64 floats exactly.
    EXPECT_FALSE(dev->Render(out.data(), 32));
}

}  // namespace
