// The beach level played headless: a shot steered down into the sand carves it where the bullet flew low,
// and the bot's winning run leaves the prints of the falling bodies in every area's sand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "shooting/SmartBullet.h"
#include "traps/DeformContacts.h"
#include "traps/PlaneDeformer.h"

namespace integration {
namespace {

// The shipped level, reached from the test levels' folder.
constexpr const char* kBeach = "../../../../assets/levels/level_19";
constexpr int kFlightFrames = 60 * 30;

class SandLevel : public PlayedLevel {
protected:
    std::vector<PlaneDeformer*> Planes() const {
        std::vector<PlaneDeformer*> out;
        for (PlaneDeformer* p : PlaneDeformer::Live())
            if (&p->world() == &engine->world()) out.push_back(p);
        return out;
    }
    // How deep the surface lies under a world point (0: untouched), over every patch.
    float DepthUnder(const eng::Vec3& at, float across) const {
        float deepest = 0.0f;
        for (PlaneDeformer* p : Planes()) {
            const eng::Transform& node = p->meshFilter.get()->transform();
            for (const eng::Vec3& v : p->mesh()->positions) {
                const eng::Vec3 w = node.TransformPoint(v);
                if (glm::length(eng::Vec2(w.x - at.x, w.z - at.z)) < across)
                    deepest = std::max(deepest, -w.y);
            }
        }
        return deepest;
    }
    static std::string AreaOf(const PlaneDeformer& p) {
        const eng::Transform* t = p.transform().parent();
        return t ? t->gameObject().name() : "";
    }
};

TEST_F(SandLevel, AShotSteeredDownIntoTheSandCarvesItUnderTheBulletsLowFlight) {
    Load(kBeach);
    ASSERT_TRUE(TapStart());
    SmartBullet* bullet = FireStraight();
    ASSERT_NE(bullet, nullptr) << "the tap did not fire";
    Drag({0.0f, -260.0f}, 40);  // tilt down
    std::vector<eng::Vec3> low;
    eng::WeakRef<SmartBullet> ref(bullet);
    RunUntil(
        [&] {
            SmartBullet* b = ref.get();
            if (!b || b->isDone || !b->gameObject().activeInHierarchy()) return true;
            const eng::Vec3 p = b->transform().position();
            if (p.y < 0.25f && p.y > -0.2f) low.push_back(p);
            return false;
        },
        kFlightFrames);
    ASSERT_FALSE(low.empty()) << "the steered bullet never came down to the sand";
    int carving = 0;
    for (PlaneDeformer* p : Planes())
        if (auto* c = p->GetComponent<DeformContacts>()) carving += c->bulletDents();
    EXPECT_GT(carving, 0) << "the bullet dented the patches it flew over";
    // Where it came down the sand is dented; far off its path (the other side of the beach) it is not.
    EXPECT_GT(DepthUnder(low.back(), 0.3f), 0.03f) << "at " << low.back().x << ", " << low.back().z;
    EXPECT_LT(DepthUnder({6.0f, 0.0f, 55.0f}, 1.0f), 1e-4f) << "the last area's sand is untouched";
}

TEST_F(SandLevel, TheBotWinsTheBeachAndEveryAreasSandTakesThePrintsOfTheBodies) {
    Load(kBeach);
    AddBot(app::AutoplayBot::Aim::Win);
    ASSERT_TRUE(RunUntil([&] { return Happened("onGameFinished") || Happened("onGameFailed"); }, 60 * 240));
    ASSERT_TRUE(Happened("onGameFinished")) << "the bot wins the beach";
    std::vector<std::string> printed;
    for (PlaneDeformer* p : Planes()) {
        auto* c = p->GetComponent<DeformContacts>();
        ASSERT_NE(c, nullptr);
        if (c->bodyDents() > 0) printed.push_back(AreaOf(*p));
        if (p->dentCount() > 0) {
            EXPECT_NE(p->mesh(), nullptr);
            EXPECT_LE(static_cast<int>(p->fillers.size()), p->maxFillers);
        }
    }
    for (const char* area : {"Area 1", "Area 2", "Area 3"})
        EXPECT_NE(std::find(printed.begin(), printed.end(), area), printed.end())
            << area << " has no body print";
    // A dead enemy lies in a dent: under at least one thrown body's hip the sand went down.
    int lyingInDents = 0;
    for (Ragdoll* r : engine->world().FindObjectsOfType<Ragdoll>())
        if (eng::Rigidbody* hip = r->ragdollHip.get(); hip && hip->gameObject().activeInHierarchy() &&
                                                       DepthUnder(hip->transform().position(), 0.5f) > 0.05f)
            ++lyingInDents;
    EXPECT_GT(lyingInDents, 0);
}

}  // namespace
}  // namespace integration
