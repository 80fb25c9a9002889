/*
 * Steps a particle system by hand and checks emission, motion, lifetime and the quads it draws.
 * Settings usually start from a single-burst recipe, are adjusted by the test, and go to a new
 * component that is advanced with explicit time steps. Expected counts and speeds can therefore be
 * worked out on paper from the summed steps. Random start values come from a shared generator,
 * which matters only to the replay test, where it is seeded before each run.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

using eng::ParticleSettings;
using eng::Vec3;

class ParticleSystemTest : public testing_support::EngineTest {
protected:
    eng::ParticleSystem* Make(const ParticleSettings& s) {
        auto* ps = world().CreateGameObject("FX")->AddComponent<eng::ParticleSystem>();
        ps->Configure(s);
        return ps;
    }
    // Particles live 1 s but emission lasts 0.5 s, so a one-shot system has a stretch in which it
    // no longer plays yet still has particles.
    static ParticleSettings Burst(int count) {
        ParticleSettings s;
        s.duration = 0.5f;
        s.rateOverTime = 0;
        s.bursts = {{0.0f, count}};
        s.startLifetime = 1.0f;
        return s;
    }
};

TEST_F(ParticleSystemTest, ABurstEmitsExactlyItsCountOncePerCycle) {
    ParticleSettings s = Burst(12);
    s.looping = true;
    // Far longer than the 0.6 s simulated, so no particle dies and the count is the total emitted
    // so far.
    s.startLifetime = 10.0f;
    auto* ps = Make(s);
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 12);
    ps->Simulate(0.3f);
    EXPECT_EQ(ps->particleCount(), 12);
    ps->Simulate(0.2f);  // crosses the 0.5 s loop: the next cycle's burst
    EXPECT_EQ(ps->particleCount(), 24);
}

TEST_F(ParticleSystemTest, RateEmitsItsCountPerSecondAcrossManySmallSteps) {
    ParticleSettings s;
    s.duration = 5.0f;
    s.rateOverTime = 30.0f;
    s.startLifetime = 100.0f;
    auto* ps = Make(s);
    // Each step is worth 30 / 60 = 0.5 particles, so the fraction has to carry over between steps;
    // rounding each step down would emit nothing. The tolerance of one allows for float error in
    // the sum.
    for (int i = 0; i < 60; ++i) ps->Simulate(1.0f / 60.0f);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
}

TEST_F(ParticleSystemTest, AOneShotSystemStopsAfterItsDurationAndDiesWithItsLastParticle) {
    auto* ps = Make(Burst(5));
    // 0.6 s is past the 0.5 s duration but short of the 1 s lifetime. The second step brings the
    // total to 1.1 s, past both.
    ps->Simulate(0.6f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Simulate(0.5f);  // past the 1 s lifetime
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDownAndStartSpeedLaunchesThemAlongTheCone) {
    ParticleSettings s = Burst(20);
    s.startSpeed = 4.0f;
    // With no cone angle and no radius every particle leaves straight up, so the whole start speed
    // is in velocity.y.
    s.coneAngle = 0.0f;
    s.radius = 0.0f;
    s.gravityModifier = 1.0f;
    auto* ps = Make(s);
    ps->Simulate(0.01f);
    // One 0.01 s step of gravity takes off about 0.1, which the tolerance of 0.15 leaves room for.
    for (const auto& p : ps->particles()) EXPECT_NEAR(p.velocity.y, 4.0f, 0.15f);
    for (int i = 0; i < 50; ++i) ps->Simulate(0.01f);  // 0.5 s: v = 4 - 9.81 * 0.5 < 0
    for (const auto& p : ps->particles()) EXPECT_LT(p.velocity.y, -0.5f);
}

TEST_F(ParticleSystemTest, TheSameSeedReplaysTheSameParticles) {
    // A burst drawing every random start value: lifetime, speed, size, rotation, spin and colour, in a cone.
    ParticleSettings s = Burst(60);
    s.startLifetime = {1.5f, 2.5f};
    s.startSpeed = {5.0f, 9.0f};
    s.startSize = {0.1f, 0.18f};
    s.startRotation = {0, 360};
    s.rotationSpeed = {-400, 400};
    s.startColorA = {1.0f, 0.3f, 0.45f, 1};
    s.startColorB = {0.25f, 0.75f, 1.0f, 1};
    s.coneAngle = 30;
    s.gravityModifier = 0.5f;
    s.drag = 1.5f;
    auto run = [&] {
        // Seeded inside the lambda so both runs draw from the same point in the sequence; seeding
        // once outside would let the second run continue where the first stopped.
        eng::Random::Shared().Seed(99);
        auto* ps = Make(s);
        ps->Simulate(0.05f);
        ps->Simulate(0.05f);
        std::vector<Vec3> out;
        for (const auto& p : ps->particles()) out.push_back(p.position);
        return out;
    };
    const auto a = run();
    const auto b = run();
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST_F(ParticleSystemTest, StopWithClearRemovesParticlesAndMaxParticlesCaps) {
    ParticleSettings s = Burst(50);
    s.maxParticles = 20;
    auto* ps = Make(s);
    ps->Simulate(0.01f);
    EXPECT_EQ(ps->particleCount(), 20);
    // The system is already full, so a direct Emit is held to the cap as well as the burst.
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 20);
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, ColourAndSizeOverLifetimeShapeTheDrawnQuads) {
    ParticleSettings s = Burst(1);
    s.startSpeed = 0.0f;
    s.startSize = 2.0f;
    s.radius = 0.0f;
    s.startLifetime = 1.0f;
    s.colorOverLifetime = eng::Gradient({{eng::Color::White(), 0}, {eng::Color::Red(), 1}}, {{1, 0}, {0, 1}});
    s.sizeOverLifetime = eng::AnimationCurve::Linear(0, 1, 1, 0.5f);
    auto* ps = Make(s);
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    std::vector<eng::DrawItem> items;
    ps->CollectDraws({{0, 0, -10}, {0, 0, 1}, {0, 1, 0}}, items);
    ASSERT_EQ(items.size(), 1u);
    const eng::MeshData& m = *items[0].mesh;
    // Four corners make one quad. Corners 0 and 1 share a side, so their distance is the quad's
    // size; a diagonal would measure about 2.12 instead of 1.5.
    ASSERT_EQ(m.vertexCount(), 4u);
    // Half-way: size 2 * 0.75 = 1.5, colour half-way white->red, alpha 0.5.
    EXPECT_NEAR(glm::length(m.positions[1] - m.positions[0]), 1.5f, 1e-3f);
    EXPECT_NEAR(m.colors[0].g, 0.5f, 0.02f);
    EXPECT_NEAR(m.colors[0].a, 0.5f, 0.02f);
    // The quad faces the camera: all corners at the particle's depth.
    for (const Vec3& p : m.positions) EXPECT_NEAR(p.z, ps->particles()[0].position.z, 1e-4f);
}

}  // namespace
