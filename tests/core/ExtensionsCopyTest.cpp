// Copying behaviour settings between components of the same class, and fading particle systems.
#include <gtest/gtest.h>

#include "core/Extensions.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "support/EngineTest.h"

namespace {

// Stands in for an enemy's movement behaviour: public settings and one private one.
class PatrolSettings : public eng::Component, public Core::CopyableSettings<PatrolSettings> {
public:
    // The default 1.0 differs from the values the tests set on the source, so a destination still
    // at 1.0 proves that nothing was copied into it.
    float speed = 1.0f;
    int pattern = 0;
    int secret() const { return secret_; }
    void SetSecret(int s) { secret_ = s; }

    // With excludePrivate true the destination keeps the secret_ it already had; the field is
    // skipped, not reset.
    void CopySettingsFrom(const PatrolSettings& other, bool excludePrivate) {
        speed = other.speed;
        pattern = other.pattern;
        if (!excludePrivate) secret_ = other.secret_;
    }

private:
    int secret_ = 0;
};

// Another copyable class with a field of the same name: must never receive PatrolSettings' values.
class AttackSettings : public eng::Component, public Core::CopyableSettings<AttackSettings> {
public:
    float speed = 5.0f;
    void CopySettingsFrom(const AttackSettings& other, bool) { speed = other.speed; }
};

// A subclass that did not opt in itself: copying it through the base's copy would drop `extra`.
class FastPatrol : public PatrolSettings {
public:
    float extra = 0.0f;
};

// Has neither the CopyableSettings base nor a CopySettingsFrom, so there is nothing to copy it
// with. It serves as the source and destination of the refused cases.
class Plain : public eng::Component {
public:
    float speed = 2.0f;
};

class CopyTest : public testing_support::EngineTest {
protected:
    // The base fixture is constructed before these initialisers run, so world() can be used here.
    // In most tests the source component goes on `a` and the destination on `b`.
    eng::GameObject* a = world().CreateGameObject("Old");
    eng::GameObject* b = world().CreateGameObject("New");
};

TEST_F(CopyTest, SameClassCopiesAllSettingsOrOnlyPublicOnes) {
    auto* from = a->AddComponent<PatrolSettings>();
    from->speed = 3.5f;
    from->pattern = 4;
    from->SetSecret(9);
    auto* to = b->AddComponent<PatrolSettings>();

    // Success is reported by returning the destination itself, failure by nullptr. The secret
    // stays at its default 0 although the source holds 9.
    EXPECT_EQ(Core::Extensions::GetCopyOf(to, from, /*exludePrivate*/ true), to);
    EXPECT_EQ(to->speed, 3.5f);
    EXPECT_EQ(to->pattern, 4);
    EXPECT_EQ(to->secret(), 0);

    // Same pair again with the flag off: only the secret can still change, from 0 to 9.
    EXPECT_EQ(Core::Extensions::GetCopyOf(to, from, false), to);
    EXPECT_EQ(to->secret(), 9);
}

TEST_F(CopyTest, DifferentClassesCopyNothing) {
    auto* from = a->AddComponent<PatrolSettings>();
    from->speed = 3.5f;
    auto* to = b->AddComponent<AttackSettings>();
    EXPECT_EQ(Core::Extensions::GetCopyOf(to, from), nullptr);
    EXPECT_EQ(to->speed, 5.0f);

    // A base and its subclass are not the same class either, in both directions.
    auto* sub = b->AddComponent<FastPatrol>();
    // The base is named as the template argument and sub is also a PatrolSettings, so the language
    // would allow this copy; the refusal has to come from the objects' actual classes. Had it gone
    // through, sub->speed would read 3.5.
    EXPECT_EQ(Core::Extensions::GetCopyOf<PatrolSettings>(sub, from), nullptr);
    EXPECT_EQ(sub->speed, 1.0f);
    // In this direction an accepted copy would have lowered from->speed from 3.5 to sub's 1.0.
    EXPECT_EQ(Core::Extensions::GetCopyOf(from, sub), nullptr);
    EXPECT_EQ(from->speed, 3.5f);
}

TEST_F(CopyTest, ClassWithoutItsOwnCopyIsRefusedWithOneLogLine) {
    auto* from = a->AddComponent<FastPatrol>();
    from->speed = 3.0f;
    from->extra = 1.0f;
    // Both ends are FastPatrol, so the class comparison alone would let this pass. The inherited
    // CopySettingsFrom knows only the base fields; speed staying at 1.0 below shows that not even
    // that part is copied.
    auto* to = b->AddComponent<FastPatrol>();
    eng::log::Capture capture;
    EXPECT_EQ(Core::Extensions::GetCopyOf(to, from), nullptr);
    EXPECT_EQ(to->speed, 1.0f);
    EXPECT_EQ(capture.lines().size(), 1u);

    auto* plainFrom = a->AddComponent<Plain>();
    auto* plainTo = b->AddComponent<Plain>();
    plainFrom->speed = 8.0f;
    EXPECT_EQ(Core::Extensions::GetCopyOf(plainTo, plainFrom), nullptr);
    EXPECT_EQ(plainTo->speed, 2.0f);
    // The same capture is still open, so the count adds up: one line from the first refusal and
    // one from this.
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(CopyTest, AddComponentCreatesTheSameClassWithEverySetting) {
    auto* from = a->AddComponent<PatrolSettings>();
    from->speed = 2.25f;
    from->pattern = 7;
    from->SetSecret(11);
    // Through this reference the static type is only eng::Component, so AddComponent has to find
    // the class to create from the object at run time.
    const eng::Component& asBase = *from;
    eng::Component* added = Core::Extensions::AddComponent(*b, asBase);
    ASSERT_NE(added, nullptr);
    // An ASSERT, because the reads below make sense only if the new component really is a
    // PatrolSettings. typeid on a dereferenced polymorphic pointer gives the dynamic class.
    ASSERT_EQ(typeid(*added), typeid(PatrolSettings));
    EXPECT_EQ(&added->gameObject(), b);
    auto* copy = b->GetComponent<PatrolSettings>();
    ASSERT_EQ(copy, added);
    EXPECT_EQ(copy->speed, 2.25f);
    EXPECT_EQ(copy->pattern, 7);
    EXPECT_EQ(copy->secret(), 11);  // private settings included
}

TEST_F(CopyTest, AddComponentOfAnUncopyableClassAddsNothing) {
    auto* from = a->AddComponent<Plain>();
    // Comparing with a count taken beforehand keeps the test independent of how many components a
    // new object starts with.
    const size_t before = b->components().size();
    eng::log::Capture capture;
    EXPECT_EQ(Core::Extensions::AddComponent(*b, *from), nullptr);
    // A component that was created first and then could not be filled must not stay behind on the
    // object.
    EXPECT_EQ(b->components().size(), before);
    EXPECT_EQ(capture.lines().size(), 1u);
}

class FadeTest : public testing_support::EngineTest {
protected:
    // Registered while the fixture is constructed, so the manager is in place before a test body
    // calls Fade.
    eng::TweenManager& tweens = engine.AddModule<eng::TweenManager>();
};

TEST_F(FadeTest, ColourOverLifetimeFadesToTransparentKeepingItsColours) {
    auto* ps = world().CreateGameObject("FX")->AddComponent<eng::ParticleSystem>();
    const eng::Color red{1, 0, 0, 1};
    const eng::Color blue{0, 0, 1, 1};
    // The alpha keys differ, 1.0 at the start and 0.5 at the end, so the checks can tell whether
    // each key fades down from its own value.
    ps->mutableSettings().colorOverLifetime =
        eng::Gradient({{red, 0.0f}, {blue, 1.0f}}, {{1.0f, 0.0f}, {0.5f, 1.0f}});

    Core::Extensions::Fade(*ps, 1.0f);
    // Half of the one-second fade. The checks are ranges, not exact values, so they hold for
    // different easing curves and frame steps.
    RealSeconds(0.5);
    const eng::Gradient& mid = ps->settings().colorOverLifetime;
    const float midStart = mid.Evaluate(0.0f).a;
    EXPECT_GT(midStart, 0.0f);
    EXPECT_LT(midStart, 1.0f);
    EXPECT_GT(mid.Evaluate(1.0f).a, 0.0f);
    EXPECT_LT(mid.Evaluate(1.0f).a, 0.5f);
    // Fading changes only the transparency.
    EXPECT_NEAR(mid.Evaluate(0.0f).r, 1.0f, 1e-5f);
    EXPECT_NEAR(mid.Evaluate(1.0f).b, 1.0f, 1e-5f);

    // 1.1 s in total, which leaves 0.1 s past the end of the fade for frame rounding.
    RealSeconds(0.6);
    const eng::Gradient& end = ps->settings().colorOverLifetime;
    ASSERT_FALSE(end.alphaKeys().empty());
    // Exactly zero, not merely near it: a small remainder would leave particles faintly visible.
    for (const auto& k : end.alphaKeys()) EXPECT_EQ(k.alpha, 0.0f) << "key at " << k.time;
    for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(end.Evaluate(t).a, 0.0f) << "at " << t;
    EXPECT_NEAR(end.Evaluate(0.0f).r, 1.0f, 1e-5f);
    EXPECT_NEAR(end.Evaluate(1.0f).b, 1.0f, 1e-5f);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(FadeTest, EmptyGradientFadesFromOpaqueWhite) {
    auto* ps = world().CreateGameObject("FX")->AddComponent<eng::ParticleSystem>();
    // No gradient was set on this system. An alpha below 1 half way and a red of 1 at the end show
    // that the fade began from opaque white.
    Core::Extensions::Fade(*ps, 0.5f);
    RealSeconds(0.25);
    const float mid = ps->settings().colorOverLifetime.Evaluate(0.5f).a;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    RealSeconds(0.35);
    const eng::Color end = ps->settings().colorOverLifetime.Evaluate(0.5f);
    EXPECT_EQ(end.a, 0.0f);
    EXPECT_NEAR(end.r, 1.0f, 1e-5f);
}

}  // namespace
