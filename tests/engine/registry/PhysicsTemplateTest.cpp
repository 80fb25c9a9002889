// Physics components built from templates: every value reaches the component, and a built scene simulates.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/ParseContext.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/registry/RegistryTestSupport.h"

namespace registry_test {
namespace {

using eng::Vec3;

void ExpectVec(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(RegistryTest, PhysicsTemplateSetsEveryKindOfValue) {
    eng::GameObject* rig = Spawn("registry/physics_rig");
    ASSERT_NE(rig, nullptr);

    auto* upper = Get<eng::Rigidbody>(rig, "Upper");
    ASSERT_NE(upper, nullptr);
    EXPECT_FLOAT_EQ(upper->mass(), 2.5f);
    EXPECT_FLOAT_EQ(upper->drag(), 0.3f);
    EXPECT_FLOAT_EQ(upper->angularDrag(), 0.7f);
    EXPECT_FALSE(upper->useGravity());
    EXPECT_TRUE(upper->isKinematic());
    EXPECT_TRUE(upper->detectCollisions());
    auto* loose = Get<eng::Rigidbody>(rig, "Loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(loose->detectCollisions());
    EXPECT_EQ(upper->interpolation(), eng::RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(upper->collisionDetectionMode(), eng::CollisionDetectionMode::Continuous);
    EXPECT_EQ(upper->constraints(), eng::kFreezePositionX | eng::kFreezePositionY);
    EXPECT_FLOAT_EQ(upper->sleepThreshold(), 0.02f);
    ExpectVec(upper->centerOfMass(), {0, 0.5f, 0});
    EXPECT_EQ(Child(rig, "Upper")->layer(), 9);  // by name
    EXPECT_EQ(Child(rig, "Lower")->layer(), 9);  // by number

    auto* capsule = Get<eng::CapsuleCollider>(rig, "Upper");
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->radius(), 0.25f);
    EXPECT_FLOAT_EQ(capsule->height(), 1.5f);
    EXPECT_EQ(capsule->direction(), eng::CapsuleCollider::Z);
    ExpectVec(capsule->center(), {0, 1, 0});
    ASSERT_TRUE(capsule->material().has_value());
    EXPECT_FLOAT_EQ(capsule->material()->friction, 0.2f);
    EXPECT_FLOAT_EQ(capsule->material()->bounciness, 0.4f);
    EXPECT_FALSE(capsule->isTrigger());

    auto* sphere = Get<eng::SphereCollider>(rig, "Lower");
    auto* box = Get<eng::BoxCollider>(rig, "Lower");
    ASSERT_TRUE(sphere && box);
    EXPECT_FLOAT_EQ(sphere->radius(), 0.3f);
    EXPECT_TRUE(sphere->isTrigger());
    EXPECT_FALSE(sphere->material().has_value());  // no material in data: the default surface
    ExpectVec(box->size(), {1, 2, 3});
    ExpectVec(box->center(), {0.5f, 0, 0});
    EXPECT_FALSE(box->isTrigger());

    auto* character = Get<eng::CharacterJoint>(rig, "Lower");
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->connectedBody(), upper);
    ExpectVec(character->anchor(), {0, 0.5f, 0});
    ExpectVec(character->axis(), {0, 0, 1});  // normalised by the setter
    EXPECT_TRUE(character->enableCollision());
    EXPECT_FLOAT_EQ(character->swing1Limit, 30.0f);
    EXPECT_FLOAT_EQ(character->swing2Limit, 20.0f);
    EXPECT_FLOAT_EQ(character->lowTwistLimit, -10.0f);
    EXPECT_FLOAT_EQ(character->highTwistLimit, 15.0f);
    ExpectVec(character->swingAxis, {1, 0, 0});

    auto* hinge = Get<eng::HingeJoint>(rig, "Hinge");
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->connectedBody(), upper);  // a reference without a component name finds the body too
    ExpectVec(hinge->axis(), {0, 1, 0});
    EXPECT_TRUE(hinge->useLimits);
    EXPECT_FLOAT_EQ(hinge->minLimit, -30.0f);
    EXPECT_FLOAT_EQ(hinge->maxLimit, 60.0f);
    EXPECT_FALSE(hinge->enableCollision());

    auto* hull = Get<eng::MeshCollider>(rig, "Hull");
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->convex());
    EXPECT_TRUE(hull->isTrigger());

    // The joints are made in the first fixed step once both bodies exist in the world.
    Frames(3);
    EXPECT_TRUE(character->connected());
    EXPECT_TRUE(hinge->connected());
}

TEST_F(RegistryTest, BoxFromTemplateFallsThroughTriggerOntoFloor) {
    eng::GameObject* drop = Spawn("registry/box_on_floor");
    ASSERT_NE(drop, nullptr);
    eng::GameObject* box = Child(drop, "Box");
    eng::GameObject* ghost = Child(drop, "Ghost");
    auto* counter = Get<TriggerCounter>(drop, "Box");
    ASSERT_TRUE(box && ghost && counter);
    EXPECT_FLOAT_EQ(box->GetComponent<eng::Rigidbody>()->mass(), 2.0f);
    EXPECT_EQ(ghost->layer(), kGhostLayer);

    // Halfway down the box is falling and has not reached the gate yet (its bottom is above 2.5).
    RealSeconds(0.3);
    const float midway = box->transform().position().y;
    EXPECT_LT(midway, 5.0f);
    EXPECT_GT(midway, 3.0f);
    EXPECT_EQ(counter->enters, 0);

    RealSeconds(1.7);
    // Resting on the floor (top at 0): the box's centre half a metre up, after passing the gate once.
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(counter->exits, 1);
    // The ghost's layer does not collide with the floor's: it fell straight through.
    EXPECT_LT(ghost->transform().position().y, -5.0f);
}

// A bad value for a setter-bound field: one log line (from the reader, or from the setter that refuses it)
// and the component keeps its default.
struct BadRigidbodyValue {
    const char* name;
    const char* fields;  // JSON members of the Rigidbody
    bool (*keptDefault)(const eng::Rigidbody&);
};

class BadRigidbodyValueTest : public RegistryTest, public testing::WithParamInterface<BadRigidbodyValue> {};

TEST_P(BadRigidbodyValueTest, LogsOnceAndKeepsTheDefault) {
    const std::string text =
        std::string(R"({"name": "Body", "components": [{"type": "Rigidbody", )") + GetParam().fields + "}]}";
    eng::log::Capture capture;
    eng::ParseContext ctx("inline", eng::TypeRegistry::Shared(), &assets);
    auto tpl = eng::Template::Compile("inline", eng::Json::parse(text), ctx, &assets);
    ASSERT_NE(tpl, nullptr);
    eng::GameObject* body = tpl->Instantiate(world());
    ASSERT_NE(body, nullptr);
    auto* rb = body->GetComponent<eng::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(GetParam().keptDefault(*rb)) << GetParam().fields;
    EXPECT_EQ(capture.Count(eng::log::Level::Error) + capture.Count(eng::log::Level::Warning), 1u)
        << GetParam().fields;
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadRigidbodyValueTest,
    testing::Values(
        BadRigidbodyValue{"MassNotANumber", R"("mass": "heavy")",
                          [](const eng::Rigidbody& r) { return r.mass() == 1.0f; }},
        BadRigidbodyValue{"NegativeMass", R"("mass": -3)",
                          [](const eng::Rigidbody& r) { return r.mass() == 1.0f; }},
        BadRigidbodyValue{"NegativeConstraints", R"("constraints": -1)",
                          [](const eng::Rigidbody& r) { return r.constraints() == eng::kFreezeNone; }},
        BadRigidbodyValue{
            "UnknownInterpolation", R"("interpolation": "Smooth")",
            [](const eng::Rigidbody& r) { return r.interpolation() == eng::RigidbodyInterpolation::None; }},
        BadRigidbodyValue{"CenterOfMassNotAVector", R"("centerOfMass": [0, "up", 0])",
                          [](const eng::Rigidbody& r) { return r.centerOfMass() == eng::Vec3(0.0f); }}),
    [](const testing::TestParamInfo<BadRigidbodyValue>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace registry_test
