// Audio, animation and navigation components built from templates.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshBuilder.h"
#include "tests/engine/registry/RegistryTestSupport.h"

namespace registry_test {
namespace {

// Spawns one template per test from the registry data folder and checks that the values written
// there arrive in the audio, animation and navigation components. Spawn validates and instantiates
// the template, then Get finds a component by object path, with an empty path meaning the root.
// The audio and navigation tests go on to drive their modules, which shows that the built
// components are picked up and not merely filled in. The expected numbers mirror the data files,
// so the two must change together.
TEST_F(RegistryTest, AudioTemplateSetsSourceAndListener) {
    eng::GameObject* speaker = Spawn("registry/audio_speaker");
    ASSERT_NE(speaker, nullptr);
    auto* source = Get<eng::AudioSource>(speaker, "");
    auto* listener = Get<eng::AudioListener>(speaker, "");
    // Stops the test here if either component is missing, since the checks below dereference both.
    ASSERT_TRUE(source && listener);
    EXPECT_FLOAT_EQ(source->volume, 0.4f);
    EXPECT_FLOAT_EQ(source->pitch, 1.25f);
    EXPECT_TRUE(source->loop);
    EXPECT_FALSE(source->playOnAwake);
    EXPECT_TRUE(source->mute);
    EXPECT_FLOAT_EQ(source->spatialBlend, 1.0f);
    EXPECT_EQ(source->priority, 200);
    EXPECT_TRUE(source->followTimeScale);
    // The listener from the template is the one the audio system hears through.
    Frames(1);
    EXPECT_EQ(audio.listener(), listener);
    // With playOnAwake false, a frame passing must not start the source.
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(RegistryTest, AnimatorTemplateSetsPlayback) {
    eng::GameObject* puppet = Spawn("registry/anim_puppet");
    ASSERT_NE(puppet, nullptr);
    auto* animator = Get<eng::Animator>(puppet, "");
    ASSERT_NE(animator, nullptr);
    EXPECT_FLOAT_EQ(animator->speed, 0.5f);
    EXPECT_EQ(animator->updateMode, eng::AnimatorUpdateMode::UnscaledTime);
    EXPECT_TRUE(animator->applyRootMotion);
}

TEST_F(RegistryTest, NavTemplateBuildsAMeshAroundTheObstacle) {
    eng::GameObject* yard = Spawn("registry/nav_yard");
    ASSERT_NE(yard, nullptr);
    auto* ground = Get<eng::NavMeshSource>(yard, "");
    auto* pond = Get<eng::NavMeshSource>(yard, "Pond");
    auto* crate = Get<eng::NavMeshObstacle>(yard, "Crate");
    ASSERT_TRUE(ground && pond && crate);
    EXPECT_FLOAT_EQ(ground->boxCenter.y, -0.05f);
    EXPECT_FLOAT_EQ(ground->boxSize.x, 20.0f);
    EXPECT_FLOAT_EQ(ground->boxSize.z, 20.0f);
    EXPECT_EQ(ground->area, eng::NavArea::Walkable);
    EXPECT_EQ(pond->area, eng::NavArea::NotWalkable);
    EXPECT_FLOAT_EQ(pond->boxSize.y, 0.2f);
    EXPECT_FLOAT_EQ(crate->center.y, 0.5f);
    // A crate 2 wide reaches 1 from its centre along x, so the 0.3 search around the origin
    // further down cannot get past its sides in that direction.
    EXPECT_FLOAT_EQ(crate->size.x, 2.0f);

    // The mesh has to be built from the spawned sources and obstacle before it can be sampled, and
    // a failed build ends the test here.
    ASSERT_TRUE(navigation.Rebuild());
    EXPECT_TRUE(navigation.mesh().SamplePosition({-6, 0, -6}, 0.5f).has_value());
    // The crate is carved out: no walkable point right at its centre.
    EXPECT_FALSE(navigation.mesh().SamplePosition({0, 0, 0}, 0.3f).has_value());
}

}  // namespace
}  // namespace registry_test
