#pragma once
// The autoplay bot: plays the game the way a player does, only through the scripted pointer.
//
// Each frame (in the input phase, after the Input module) it looks at what is on screen and schedules
// pointer actions for the next frame:
//   - a shown screen with a button to leave it: the start screen's play control, the win screen's done
//     button (never the bonus video), the failure screen's retry (never the skip video), the rate-us
//     panel's close, the money gift's and the skin gift's no-thanks and the revive screen's no-thanks
//     (each usable only after 3 s: until then the bot keeps looking), and in the chest room the prize
//     popup, a closed chest while keys are left, then its no-thanks (never the video for more keys). A
//     button is pressed at the centre of its rectangle only when the interface's hit test there lands on
//     that button (or inside it), so a covered or hidden button is not "pressed through". The screens are
//     looked at every kLookInterval frames, one press at most every kPressInterval frames;
//   - an area that gives the gunner a bullet: a tap away from the interface (the release fires);
//   - a live, steerable bullet: a press held while the pointer moves by the drag that turns the bullet
//     towards its aim point. Aim::Win plans from the bullet every kPlanInterval frames: the nearest living
//     enemy of the area whose line from the bullet keeps kWallClearance from anything solid but enemies
//     and kHostageClearance from every hostage's body; when none is in the open, a detour point to one
//     side from which one of the nearest is, held until the bullet is near it or past it; failing both,
//     the nearest enemy. The pieces a shot can set off count too (below). Aim::Miss steers it into the
//     nearest wall it can reach in a straight line past every character (into the floor when none is in
//     sight).
// The pieces: what the bullet flies through is no wall to the bot (enemies, pigeons, glass, loose bodies,
// breakables and barrels that let it pass; the bullet's answers to each hittable). A piece the bullet sets
// off kills what its blast or its wiring reaches: an explosive in its radius and through the barrels it
// chains to; an activator (or a breakable with wired calls) through its calls: the box of a
// KillOnInteract.ActivateKill, a barrel's ActivateTrap, or, for any other trap it fires, the trap's own
// lethal zones (TrapBase::LethalZones: a crane's turned load, a rack's rolling lane, a tractor's track, a
// transformer's live volume, which also takes the walkers whose patrol reaches it while it is live); a
// water tower's switch, the column under its tank; a glass floor the enemies standing on it. These are read
// from the scene with the physics queries the pieces themselves use. A piece whose lethal space holds a
// hostage is a wall to the bot, never a target. When such a space covers every enemy still standing, or when
// no enemy is in the open, the bot aims at the piece; enemies a blast still to come (a chain, a spark on its
// wires) will kill count as dead already. The steering works on the bullet's own axes: a finger movement (dx,
// dy) turns the bullet by
// (-dy x bulletSens.y, dx x bulletSens.x) degrees (SmartBullet), after the touch input's drag smoothing. The
// bot asks each frame for the angle error over the sensitivity, less what the smoothing will still deliver
// of its earlier movements, capped per frame, and re-centres the finger (release, press) when it nears the
// screen's edge.
//
// The style: how quickly and how exactly the bot plays. Perfect() is the bot above; Human() plays with a
// person's limits: it waits a reaction time before it taps for an offered bullet, re-plans the bullet's
// path only every so many frames, moves its finger at a bounded speed with a low-pass filtered jitter, and
// now and then goes for the second-nearest open enemy first. Every draw comes from the shared generator
// (eng::Random), so a run repeats under one seed.
//
// Lifetime: an engine module holding its own ScriptedPointer on the engine's Input module (which must
// outlive it). All game objects are found anew each frame or held weakly. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/AutoplayShopper.h"
#include "engine/core/Math.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"

namespace eng {
class Component;
class GameObject;
class RectTransform;
class Transform;
}  // namespace eng
class Character;
class Enemy;
class SmartBullet;

namespace app {

class AutoplayBot final : public eng::EngineModule {
public:
    enum class Aim { Win, Miss };

    struct Style {
        // Seconds between a bullet being offered (the gunner ready in a playable area) and the tap that
        // fires it, drawn evenly from [reactionMin, reactionMax] for each bullet.
        float reactionMin = 0.0f;
        float reactionMax = 0.0f;
        // Frames between two plans of the bullet's path, drawn evenly from [planMin, planMax] each plan.
        int planMin = 3;  // kPlanInterval
        int planMax = 3;
        // Largest finger movement a frame (pixels), the jitter's size and how much of each new jitter
        // sample the finger takes a frame (a low-pass filter: 1 = raw noise, small = slow drift).
        float maxDragPixels = 40.0f;  // kMaxDragPixels
        float dragNoisePixels = 0.0f;
        float dragNoiseFollow = 1.0f;
        // Chance, for each bullet, that it goes first for the second-nearest enemy in the open instead of
        // the nearest (until the first enemy falls).
        float wrongTargetChance = 0.0f;
        // An aim point further off the bullet's nose than this (degrees, 0: never) is one the finger has
        // overshot: it stops steering and lets the bullet fly on straight (a person cannot turn it round).
        float overshootDegrees = 0.0f;

        static Style Perfect() { return {}; }
        static Style Human() { return {0.35f, 0.8f, 10, 15, 12.0f, 3.0f, 0.2f, 0.15f, 160.0f}; }
    };

    AutoplayBot(eng::Engine& engine, eng::Input& input, Aim aim);  // the perfect style
    AutoplayBot(eng::Engine& engine, eng::Input& input, Aim aim, Style style);
    ~AutoplayBot() override;

    void Input() override;

    Aim aim() const { return aim_; }
    const Style& style() const { return style_; }
    int shotsFired() const { return shots_; }
    int buttonsPressed() const { return presses_; }
    // Shopping: buys the cheapest affordable upgrade or gun where a screen offers one (AutoplayShopper).
    void SetShopping(bool shopping) { shopper_ = AutoplayShopper(shopping); }
    const AutoplayShopper& shopper() const { return shopper_; }

    // Frames between two presses of the interface (half a second at 60 frames a second).
    static constexpr int kPressInterval = 30;
    // Frames between two looks at the screens (a tenth of a second).
    static constexpr int kLookInterval = 6;
    // How close the bullet's line may pass a hostage's body axis (metres).
    static constexpr float kHostageClearance = 0.75f;
    // Frames between two plans of the bullet's path (a twentieth of a second).
    static constexpr int kPlanInterval = 3;
    // How close the bullet's line may pass anything solid (metres).
    static constexpr float kWallClearance = 0.3f;
    // A detour point counts as reached this close to the bullet (metres).
    static constexpr float kDetourReached = 1.0f;
    // Largest finger movement a frame, in pixels.
    static constexpr float kMaxDragPixels = 40.0f;
    // How far outside a lethal space a hostage must stand for the bot to set it off (metres), and how far
    // inside it an enemy must stand to count as covered.
    static constexpr float kBlastHostageMargin = 0.6f;
    static constexpr float kBlastEnemyMargin = 0.3f;

    // A piece the bullet can set off, as the bot reads it from the scene.
    struct Trigger {
        eng::GameObject* object = nullptr;
        eng::Vec3 aim{0.0f};
        bool stopsBullet = false;
        bool holdsHostage = false;
        float approach = 0.0f;      // the last metres of the line to it that may graze the floor round it
        std::vector<Enemy*> kills;  // the living enemies its lethal space covers
    };
    // The pieces of the current area that can still be set off, what each kills, and whether a hostage
    // stands in its reach, with the aim points for a bullet at `from`.
    static std::vector<Trigger> ReadTriggers(const std::vector<eng::Component*>& pieces,
                                             const eng::Vec3& from);
    // The characters a piece's blast or wiring would kill; `margin` grows (> 0) or shrinks every space.
    static void Victims(eng::Component& piece, float margin, std::vector<Character*>& out);

private:
    bool PressScreens(uint64_t frame);
    bool PressWidget(eng::RectTransform* widget, uint64_t frame);
    void Fire(uint64_t frame);
    void Steer(SmartBullet& bullet, uint64_t frame);
    std::optional<eng::Vec3> PlannedAimPoint(SmartBullet& bullet, uint64_t frame);
    std::optional<eng::Vec3> ChooseAimPoint(const SmartBullet& bullet);
    // `target`: the piece aimed at, whose own shapes do not block its line.
    // `approach`: the last metres before `to` need only a thin line clear (a dive onto a floor pane).
    bool LineIsClear(const SmartBullet& bullet, const eng::Vec3& from, const eng::Vec3& to,
                     const eng::GameObject* target = nullptr, float approach = 0.0f) const;
    bool PassesThrough(const eng::GameObject& hit) const;
    std::optional<eng::Vec3> ChooseWallPoint(const SmartBullet& bullet);
    eng::Vec2 DragStillToCome() const;
    // Human style: with the bullet's wrong-target draw, the second-nearest of the ordered targets goes
    // first until one of them falls.
    void PreferWrongTarget(std::vector<std::pair<float, eng::Vec3>>& targets);

    eng::Engine& engine_;
    eng::Input& input_;
    eng::ScriptedPointer pointer_;
    Aim aim_;
    Style style_;
    bool trace_;  // SLOWSHOT_BOT_TRACE set: one log line a steered frame (bullet, error, drag)
    bool held_ = false;
    eng::Vec2 finger_{0.0f};
    eng::Vec2 pendingDrag_{0.0f};  // the move scheduled for this frame, not yet seen by the touch input
    uint64_t nextPressFrame_ = 0;
    uint64_t nextFireFrame_ = 0;
    uint64_t nextLookFrame_ = 0;
    eng::WeakRef<SmartBullet> steered_;
    std::optional<eng::Vec3> wallPoint_;          // the miss's aim point for the bullet in flight
    std::optional<eng::Vec3> detour_;             // the win's way round an obstacle, while it is needed
    std::vector<eng::Vec3> hostages_;             // where the living hostages stood at the last plan
    std::vector<const eng::GameObject*> unsafe_;  // this plan's pieces that must not be touched
    std::optional<eng::Vec3> plannedAim_;         // the last plan's aim point (none: nothing left to aim at)
    eng::WeakRef<SmartBullet> planFor_;           // the bullet it was made for
    uint64_t nextPlanFrame_ = 0;
    std::optional<uint64_t> offeredUntil_;  // the frame a tap may fire the bullet on offer (reaction)
    eng::Vec2 noise_{0.0f};                 // the finger's filtered jitter
    bool wrongFirst_ = false;               // this bullet goes for the second-nearest first
    size_t wrongWhile_ = 0;                 // ... while this many targets are left (0: not yet seen)
    int shots_ = 0;
    int presses_ = 0;
    AutoplayShopper shopper_{false};
};

}  // namespace app
