// Haptic pulses and their switch; controllers are optional (CI has none).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"
#include "support/EngineTest.h"

namespace {

class HapticsTest : public testing_support::EngineTest {
protected:
    // Being a member initializer, this runs after the base class has built the engine and before
    // each test body, so every test starts with a fresh pulse record.
    eng::Haptics& haptics = engine.AddModule<eng::Haptics>(eng::HapticsOptions{false});
};

TEST_F(HapticsTest, PulseIsRecordedWithItsKindAndFrame) {
    EXPECT_FALSE(haptics.hasPulsed());
    Frames(4);
    haptics.Heavy();
    EXPECT_TRUE(haptics.hasPulsed());
    EXPECT_EQ(haptics.lastPulse().kind, eng::HapticKind::Heavy);
    // Frames pass before both pulses, so the two expected stamps differ. A stamp left over from
    // the first pulse would fail the second check.
    EXPECT_EQ(haptics.lastPulse().frame, time().frameCount());
    Frames(2);
    haptics.Light();
    EXPECT_EQ(haptics.lastPulse().kind, eng::HapticKind::Light);
    EXPECT_EQ(haptics.lastPulse().frame, time().frameCount());
    EXPECT_EQ(haptics.pulseCount(), 2u);
    EXPECT_EQ(eng::Haptics::Current(), &haptics);
}

TEST_F(HapticsTest, SwitchedOffMeansNothingAtAll) {
    haptics.Medium();
    haptics.enabled = false;
    haptics.Heavy();
    haptics.Failure();
    // Three pulses were asked for, but the two made while switched off leave both the count and
    // the last pulse as Medium() set them.
    EXPECT_EQ(haptics.pulseCount(), 1u);
    EXPECT_EQ(haptics.lastPulse().kind, eng::HapticKind::Medium);
}

TEST(HapticsPatterns, StrongerKindsRumbleHarderAndLonger) {
    const auto light = eng::RumbleFor(eng::HapticKind::Light);
    const auto medium = eng::RumbleFor(eng::HapticKind::Medium);
    const auto heavy = eng::RumbleFor(eng::HapticKind::Heavy);
    // Only the sum of the two strengths is ordered, so a kind may shift its force between low and
    // high as long as the total grows.
    EXPECT_LT(light.low + light.high, medium.low + medium.high);
    EXPECT_LT(medium.low + medium.high, heavy.low + heavy.high);
    EXPECT_LT(light.milliseconds, medium.milliseconds);
    EXPECT_LT(medium.milliseconds, heavy.milliseconds);
    for (auto k : {eng::HapticKind::Success, eng::HapticKind::Failure})
        EXPECT_GT(eng::RumbleFor(k).milliseconds, 0u);
}

class HapticsWithSdlTest : public testing_support::EngineTest {};

TEST_F(HapticsWithSdlTest, WithoutControllersPulsesAreRecordedAndNothingFails) {
    eng::Haptics& haptics = engine.AddModule<eng::Haptics>();  // opens SDL's controller subsystem
    haptics.Success();
    EXPECT_EQ(haptics.pulseCount(), 1u);
    // One pulse gives one rumble per open controller: 0 of 0 on a machine without any, and still
    // equal where some are plugged in.
    EXPECT_EQ(haptics.rumblesDelivered(), static_cast<uint64_t>(haptics.controllersOpen()));
    // A hot-plug notice for a device that is not there is harmless.
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEADDED;
    // SDL reads this field as a device index when a controller is added and as an instance id when
    // one is removed; 99 stands for an absent device in both.
    e.cdevice.which = 99;
    // True means the event was a controller notice and was taken, not that a device was opened.
    // The key press below is not taken and gives false.
    EXPECT_TRUE(haptics.OnSdlEvent(&e));
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    EXPECT_TRUE(haptics.OnSdlEvent(&e));
    e.type = SDL_KEYDOWN;
    EXPECT_FALSE(haptics.OnSdlEvent(&e));
}

}  // namespace
