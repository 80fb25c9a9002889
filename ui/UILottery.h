#pragma once
// The lottery: after a bonus level, a drum of balls, each holding a gun of the skin shop the player does not
// own yet, spins; a rewarded video shakes it and throws out one ball, whose gun is the player's.
//
// The drum and its balls are real rigid bodies of the scene's physics world, on the interface layer ("UI"),
// which collides only with itself (so they tumble against each other and the drum and touch nothing of the
// level), placed far from the level. The drum is a kinematic ring of boxes with two end walls turning about
// x a full turn every second of game time (in the physics step); the balls are dynamic spheres of random
// mass. The screen shows them as seen along the drum's axis: each ball's picture follows its body every
// frame.
//
// Balls: LoadBalls(count) builds them once; ball i starts at spawn point i of the drum centre, ±x, ±y and +z
// (a count past the six points starts further back along -z, so no two share a point). FillBalls(count)
// gives each ball a gun the player does not own and that no earlier ball holds (UIShop::GetRandomSlot), a
// gun without a picture is passed over, and the balls left without a gun are hidden. A video (placement
// "lottery") rolls one of the shown balls; none shown, or a video not rewarded, closes the lottery. The
// prize: the other balls fly away, the rolled ball comes to the front and grows, the game's time scale eases
// to 0.15 over 2 s through the time service, the shop grants the gun, and 3.5 s later the lottery closes.
// Closing puts the time scale back, through the time service, to what it was when the lottery opened.
// "No thanks" is usable 4 s after the lottery opens. Delays run on real time. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class CanvasGroup;
class GameObject;
class RectTransform;
class Rigidbody;
class Text;
class UiImage;
}  // namespace eng
class UIShop;

class UILottery : public UIScreen {
public:
    static constexpr const char* kPlacement = "lottery";
    static constexpr int kUiLayer = 5;
    static constexpr int kSpawnPoints = 6;
    static constexpr int kSkinsCategory = 0;
    static constexpr float kSpawnOffset = 0.42f;
    static constexpr float kNoThanksAfter = 4.0f;
    static constexpr float kSlowmotionScale = 0.15f;

    int ballsCount = 6;
    float drumRadius = 1.5f;
    float drumDepth = 1.2f;
    float ballRadius = 0.25f;
    // Where the drum stands in the world: far from any level.
    eng::Vec3 drumPosition{0.0f, 500.0f, 500.0f};
    // Screen units a metre of the drum.
    float pixelsPerMetre = 190.0f;

    eng::WeakRef<eng::RectTransform> drumView, ballsView;
    eng::WeakRef<eng::UiImage> foreground;
    eng::WeakRef<eng::Text> prizeText;
    eng::WeakRef<eng::CanvasGroup> buttonCanvas;
    eng::WeakRef<eng::Button> adButton, noThanks;
    std::function<void()> onLotteryClose;

    struct Ball {
        eng::WeakRef<eng::GameObject> body;
        eng::WeakRef<eng::RectTransform> picture;
        eng::WeakRef<eng::UiImage> icon;
        std::string skin;  // empty: not filled, hidden
        bool flying = false;
    };
    std::vector<Ball> balls;
    int rolledBall = -1;
    std::vector<eng::Vec3> spawnPositions;

    // After the win of a bonus stage: opens the lottery; `onClose` runs when it closes. False when the stage
    // is no bonus stage or there is no lottery in the scene.
    static bool OpenAfterBonus(bool bonusStage, std::function<void()> onClose);

    // The spawn point of ball i (wrapping past the six points, each wrap further back along -z).
    eng::Vec3 SpawnPoint(int i) const;
    void LoadBalls(int count);
    // Fills up to `count` balls with guns; returns how many are shown.
    int FillBalls(int count);
    int shownBalls() const;
    void WatchAD();
    void Close();

    eng::GameObject* drum() const { return drum_.get(); }
    bool closing() const { return closing_; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    UIShop* Shop() const;
    void BuildScreen();
    void BuildDrum();
    void Prize();
    void PlaceBallPictures();
    void SetBallDynamic(Ball& b, bool dynamic);

    eng::WeakRef<eng::GameObject> drum_;
    eng::WeakRef<eng::Rigidbody> drumBody_;
    float drumAngle_ = 0.0f;
    float scaleBefore_ = 1.0f;
    bool closing_ = false;
    bool rolling_ = false;
    bool open_ = false;
    std::vector<eng::TweenHandle> tweens_;
};
