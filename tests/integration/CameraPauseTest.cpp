// A pause in the middle of the bullet camera's glide (the pause menu, or the window losing focus, which
// opens it) holds the camera where it is for as long as the game stands still; resumed, the camera goes on
// exactly as it would have without the pause, behind the bullet, never inside the gunner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/User.h"
#include "engine/scene/Engine.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "shooting/TransformFollower.h"
#include "ui/UIHome.h"
#include "ui/UIManager.h"

namespace integration {
namespace {

// Frames of the bullet camera's glide (1.5 s of real time) before the pause, and the pause's length.
constexpr int kBeforePause = 30;
constexpr int kPauseFrames = 600;
// Frames compared after the shot, pause left out: the glide, its end and the flight behind the bullet.
constexpr int kCompared = 150;
// The gunner's head, and how close the camera may come to it.
constexpr float kHead = 1.6f;
constexpr float kNotInsideTheHead = 0.6f;

enum class PauseBy { Menu, FocusLoss };

struct Pose {
    eng::Vec3 position;
    eng::Quat rotation;
};

class CameraPause : public PlayedLevel, public testing::WithParamInterface<PauseBy> {
protected:
    PlayerGunner* Gunner() const { return Player::GetInstance<PlayerGunner>(); }
    eng::Transform& Camera() const { return CameraManager::instance->userCamera->transform(); }
    float FromTheHead() const {
        return glm::distance(Camera().position(), Gunner()->transform().position() + eng::Vec3{0, kHead, 0});
    }

    void Pause(PauseBy by) {
        if (by == PauseBy::Menu) {
            UIManager::GetModule<UIHome>()->Show();
        } else {
            engine->SetApplicationPaused(true);
        }
    }
    void Resume(PauseBy by) {
        if (by == PauseBy::FocusLoss) {
            engine->SetApplicationPaused(false);
            engine->Tick();  // back in focus, the pause menu stays until the player resumes
            ASSERT_TRUE(User::instance->gameIsPaused());
        }
        UIManager::GetModule<UIHome>()->ClickResume();
    }

    // Plays one_area's shot and returns the camera's pose on each of the `kCompared` frames after the bullet
    // left the gun; with a pause, the game stands still for kPauseFrames frames after kBeforePause of them.
    std::vector<Pose> Shot(bool pause, PauseBy by) {
        std::vector<Pose> poses;
        float closestEver = INFINITY;
        Load("one_area");
        EXPECT_TRUE(TapStart());
        SmartBullet* bullet = FireStraight();
        EXPECT_NE(bullet, nullptr) << "the tap did not fire";
        if (!bullet || !Gunner() || !CameraManager::instance) return poses;
        TransformFollower* follower = CameraManager::instance->userCamera.get();
        EXPECT_TRUE(follower->gliding()) << "the bullet camera glides in";
        for (int frame = 0; frame < kCompared; ++frame) {
            if (pause && frame == kBeforePause) {
                EXPECT_TRUE(follower->gliding()) << "the pause comes in the middle of the glide";
                Pause(by);
                if (!User::instance->gameIsPaused()) {
                    ADD_FAILURE() << "the game did not pause";
                    return poses;
                }
                const Pose held{Camera().position(), Camera().rotation()};
                int firstMove = -1;
                float closest = FromTheHead();
                for (int i = 0; i < kPauseFrames; ++i) {
                    engine->Tick();
                    if (firstMove < 0 && (glm::distance(Camera().position(), held.position) > 1e-6f ||
                                          eng::Angle(Camera().rotation(), held.rotation) > 1e-3f))
                        firstMove = i;
                    closest = std::min(closest, FromTheHead());
                }
                EXPECT_EQ(firstMove, -1) << "the camera moved while the game stood still";
                EXPECT_GT(closest, kNotInsideTheHead)
                    << "while paused the camera came " << closest << " from the gunner's head";
                EXPECT_TRUE(follower->gliding()) << "the glide is still there to finish";
                Resume(by);
                EXPECT_FALSE(User::instance->gameIsPaused());
            }
            engine->Tick();
            poses.push_back({Camera().position(), Camera().rotation()});
            EXPECT_GT(FromTheHead(), kNotInsideTheHead) << "frame " << frame << " after the shot";
            closestEver = std::min(closestEver, FromTheHead());
        }
        std::printf("[ pause    ] %s: the camera came %.2f from the gunner's head at the closest\n",
                    pause ? "with a pause" : "without a pause", closestEver);
        return poses;
    }
};

TEST_P(CameraPause, APauseMidGlideHoldsTheCameraAndResumedItGoesOnAsWithoutThePause) {
    const std::vector<Pose> plain = Shot(false, GetParam());
    ASSERT_EQ(plain.size(), static_cast<size_t>(kCompared));
    // A second level of the same seed, in a fresh engine, with the pause.
    PlayedLevel::TearDown();
    PlayedLevel::SetUp();
    const std::vector<Pose> paused = Shot(true, GetParam());
    ASSERT_EQ(paused.size(), static_cast<size_t>(kCompared));
    for (int i = 0; i < kCompared; ++i) {
        EXPECT_LT(glm::distance(paused[i].position, plain[i].position), 1e-3f)
            << "frame " << i << (i < kBeforePause ? " before" : " after") << " the pause";
        EXPECT_LT(eng::Angle(paused[i].rotation, plain[i].rotation), 0.05f) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pauses, CameraPause, testing::Values(PauseBy::Menu, PauseBy::FocusLoss),
                         [](const testing::TestParamInfo<PauseBy>& i) {
                             return i.param == PauseBy::Menu ? std::string("PauseMenu")
                                                             : std::string("FocusLoss");
                         });

}  // namespace
}  // namespace integration
