#include "shooting/SmartBullet.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "characters/Character.h"
#include "characters/Enemy.h"
#include "core/Extensions.h"
#include "core/Settings.h"
#include "core/User.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "levels/PuzzleArea.h"
#include "levels/Stage.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/IHittable.h"
#include "shooting/PlayerGunner.h"
#include "shooting/TransformFollower.h"
#include "shooting/UserInput.h"

namespace {
// Steering ignores per-frame drags whose squared length is at most this.
constexpr float kMinDragSqr = 0.0001f;
// Samples are taken when the game time is past trackDelay by more than float rounding of the step clock.
constexpr float kTrackSlack = 1e-4f;
// The return flight arcs this high over the midpoint, and its path is smoothed with this segment size.
constexpr float kReturnArcHeight = 3.0f;
constexpr float kReturnSegmentSize = 0.4f;
// Look-ahead of the path flight along its segment.
constexpr float kLookAhead = 0.01f;
}  // namespace

// ---- launch and steering ----

void SmartBullet::LaunchTrajectory(const std::vector<SavedTrajectoryPoint>* trajectory) {
    if (rotateAround) RotateAround();
    if (!trajectory) {
        EnableDrag();
        return;
    }
    damageDisabled = true;
    StartRoutine(MoveOnPathLerp(*trajectory, [this] { DestroyShell(); }));
}

void SmartBullet::EnableDrag() {
    dragControl = true;
    trackedTime = static_cast<float>(world().time().time());
    flownUntil_ = world().time().time();
    TakePlaySpace();

    goalConnection_.Disconnect();
    if (auto* gunner = Player::GetInstance<PlayerGunner>())
        if (PuzzleArea* area = gunner->currentArea.get())
            goalConnection_ =
                area->goals.onGoalReached.Subscribe(lifetime(), [this] { CheckEnemiesAlive(); });

    if (CameraManager::instance)
        if (TransformFollower* follower = CameraManager::instance->userCamera.get())
            follower->SetEnabled(true);

    UserInput* input = (User::instance && User::instance->userInput) ? User::instance->userInput.get()
                                                                     : world().FindObjectOfType<UserInput>();
    steeringInput_ = input;
    if (!input) {
        eng::log::Warning("SmartBullet: no touch input in the scene; the bullet flies straight, unsteered");
        return;
    }
    // The steering counts from now: what the finger did before is not the bullet's (unless the gunner says
    // so, CountDragSince).
    const auto& track = input->DragTrack();
    steppedDrag_ = shownDrag_ = track.empty() ? 0 : track.back().id;
}

void SmartBullet::CountDragSince(double since) {
    const std::deque<UserInput::TimedDrag>* track = dragControl ? Track() : nullptr;
    if (!track || track->empty()) return;
    uint64_t before = track->front().id - 1;  // the last movement made at or before `since`
    for (const UserInput::TimedDrag& m : *track) {
        if (m.time > since) break;
        before = m.id;
    }
    steppedDrag_ = std::min(steppedDrag_, before);
    shownDrag_ = std::min(shownDrag_, before);
    // Their moments lie before the launch: the flight turns by them where it begins.
    ShowArrivedDrag();
}

eng::Quat SmartBullet::TurnFor(eng::Vec2 direction) {
    const auto settings = Settings::GetSettings();
    const eng::Vec2 sens = settings ? settings->bulletSens : eng::Vec2{1.0f, 1.0f};
    return eng::Euler(eng::Vec3{-direction.y * sens.y, direction.x * sens.x, 0.0f});
}

void SmartBullet::ProceedDrag(bool active, eng::Vec2 direction) {
    if (!active || !dragControl || glm::dot(direction, direction) <= kMinDragSqr) return;
    eng::Transform& t = transform();
    t.SetRotation(t.rotation() * TurnFor(direction));
}

const std::deque<UserInput::TimedDrag>* SmartBullet::Track() {
    UserInput* input = steeringInput_.get();
    return input ? &input->DragTrack() : nullptr;
}

void SmartBullet::ShowArrivedDrag() {
    const std::deque<UserInput::TimedDrag>* track = Track();
    if (!track) return;
    eng::Transform& t = transform();
    for (const UserInput::TimedDrag& m : *track) {
        if (m.id <= shownDrag_) continue;
        t.SetRotation(t.rotation() * TurnFor(m.delta));
        shownDrag_ = m.id;
    }
}

void SmartBullet::Update() {
    if (dragControl) ShowArrivedDrag();
}

void SmartBullet::DisableDrag() {
    dragControl = false;
    if (UserInput::joystickViewSource)
        if (IInputJoystickView* joystick = UserInput::joystickViewSource()) joystick->FadeJoystick();
    steeringInput_ = nullptr;
    goalConnection_.Disconnect();
    AppendSample();
    StoreRecordingOnGun();
}

void SmartBullet::CheckEnemiesAlive() {
    auto* gunner = Player::GetInstance<PlayerGunner>();
    PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
    if (!area) return;
    for (const auto& goal : area->goals.allGoals) {
        auto* enemy = dynamic_cast<Enemy*>(goal.get());
        if (enemy && !enemy->isDead) return;
    }
    Gun* gun = connectedGun.get();
    SmartBullet* live = gun ? gun->currentShell() : nullptr;
    (live ? live : this)->DestroyShell();
}

// ---- flight ----

void SmartBullet::FixedUpdate() {
    if (dragControl) {
        Movement();
        if (playSpace_ && !endRequested_ && !playSpace_->Contains(transform().position())) {
            eng::log::Info("SmartBullet: the bullet left the level's space; its flight ends");
            DestroyShell();
        }
    }
    CheckEnemiesAndFearThem();
}

void SmartBullet::TakePlaySpace() {
    playSpace_.reset();
    Stage* stage = Stage::actualStage.get();
    if (!stage) return;
    std::optional<eng::Bounds> box;
    for (const eng::Collider* c : stage->gameObject().GetComponentsInChildren<eng::Collider>()) {
        if (!c->enabled()) continue;
        const eng::Bounds b = c->bounds();
        if (!box) {
            box = b;
        } else {
            box->Encapsulate(b.min());
            box->Encapsulate(b.max());
        }
    }
    if (!box) return;
    box->extents += eng::Vec3(kPlaySpaceMargin);
    playSpace_ = box;
}

void SmartBullet::Movement() {
    const auto settings = Settings::GetSettings();
    const double perSecond = (settings ? settings->bulletSpeed : 0.0f) / 50.0f;
    const float step = world().time().fixedDeltaTime();
    const double now = world().time().time();
    eng::Transform& t = transform();

    // The finger movements this step flies through: those already shown by the rotation (all made before
    // this step's end) and those that arrived since, up to this step's moment. Taking the shown ones back
    // off the rotation gives the heading the flight had when the last step ended.
    eng::Quat heading = t.rotation();
    std::vector<const UserInput::TimedDrag*> due;
    if (const std::deque<UserInput::TimedDrag>* track = Track()) {
        for (const UserInput::TimedDrag& m : *track) {
            if (m.id <= steppedDrag_) continue;
            if (m.id > shownDrag_ && m.time > now) break;
            due.push_back(&m);
        }
        for (auto it = due.rbegin(); it != due.rend(); ++it)
            if ((*it)->id <= shownDrag_) heading = heading * glm::inverse(TurnFor((*it)->delta));
    }
    // Fly from the last step's moment to each movement's moment, turn there, and on to this step's.
    eng::Vec3 position = t.position();
    double at = flownUntil_;
    for (const UserInput::TimedDrag* m : due) {
        const double when = std::clamp(m->time, at, std::max(at, now));
        position += heading * eng::kForward * static_cast<float>(perSecond * (when - at));
        at = when;
        heading = glm::normalize(heading * TurnFor(m->delta));
        steppedDrag_ = m->id;
    }
    position += heading * eng::kForward * static_cast<float>(perSecond * std::max(0.0, now - at));
    flownUntil_ = std::max(flownUntil_, now);
    shownDrag_ = std::max(shownDrag_, steppedDrag_);
    MoveBody(position, heading);

    const float nowF = static_cast<float>(now);
    if (nowF > trackDelay + kTrackSlack) {
        trackDelay = nowF + step;
        AppendSample();
    }
}

void SmartBullet::CheckEnemiesAndFearThem() {
    const eng::LayerMask enemyLayer = eng::LayerMask::GetMask({"Enemy"});
    const eng::Transform& t = transform();
    const auto hit = eng::Physics::Raycast(t.position(), t.forward(), kFearRayLength, enemyLayer);
    if (!hit || !hit->collider) return;
    if (Enemy* enemy = hit->collider->GetComponentInParent<Enemy>()) enemy->PlayFearEmotion();
}

void SmartBullet::MoveBody(const eng::Vec3& position, const eng::Quat& rotation) {
    if (eng::Rigidbody* body = rg.get()) {
        // A kinematic move takes the body's own rotation unless told otherwise, so both are sent.
        body->MovePosition(position);
        body->MoveRotation(rotation);
    } else {
        transform().SetPositionAndRotation(position, rotation);
    }
}

// ---- recording ----

void SmartBullet::AppendSample() {
    SavedTrajectoryPoint sample;
    sample.nextPoint = transform().position();
    sample.nextRotation = transform().rotation();
    sample.passedTime = static_cast<float>(world().time().time()) - trackedTime;
    trackedTrajectory.push_back(std::move(sample));
}

void SmartBullet::StoreRecordingOnGun() {
    if (Gun* gun = connectedGun.get()) gun->lastLaunchedTrajectory = trackedTrajectory;
}

IHittable* SmartBullet::RegisterHit(eng::Collider& coll) {
    if (!dragControl) return nullptr;
    IHittable* hittable = ShellBase::RegisterHit(coll);
    if (hittable) {
        // A hit before the first sample gets a sample of its own, so that the replay meets it too.
        if (trackedTrajectory.empty()) AppendSample();
        trackedTrajectory.back().hitted.emplace_back(hittable);
    }
    return hittable;
}

// ---- the end of the flight ----

void SmartBullet::DestroyShell() {
    // The first request is the one taken: later ones (a second wall, the cleared area, the shooter's death)
    // would otherwise run the return flight and the end twice.
    if (destroyed || endRequested_) return;
    endRequested_ = true;
    endStepCall_ = eng::Tween::DelayedCall(
                       kEndStepDelay, [this] { EndOfFlightStep(); }, true)
                       .SetLink(*this);
    if (!endStepCall_) EndOfFlightStep();  // no tween manager: end now rather than never
}

void SmartBullet::EndOfFlightStep() {
    if (destroyed) return;
    if (Gun* gun = connectedGun.get())
        if (auto* gunner = dynamic_cast<PlayerGunner*>(gun->host.get())) gunner->DisableBulletCamera();

    // Steering stops first, so the recording is on the gun before anyone hears onDestroy.
    if (dragControl) DisableDrag();

    Character* host = shellHost();
    eng::Transform* aim = host ? host->shootTarget.get() : nullptr;
    if (returnAtEnd && !aim)
        eng::log::Warning(
            "SmartBullet \"{}\": the shooter has no aiming point to return to; the bullet ends "
            "where it is",
            name());
    if (returnAtEnd && aim) {
        if (eng::SphereCollider* collider = currentCollider.get()) collider->SetEnabled(false);
        destroyed = true;
        onDestroy.Raise();
        const eng::Vec3 from = transform().position();
        const eng::Vec3 to = aim->position();
        const eng::Vec3 points[3] = {from, (from + to) * 0.5f + eng::kUp * kReturnArcHeight, to};
        StartRoutine(MoveOnPath(Core::Extensions::GetCurvedPath(points, kReturnSegmentSize), kReturnSpeed,
                                [this] { AfterReturnFlight(); }));
        return;
    }
    destroyed = true;
    ShellBase::DestroyShell();
}

void SmartBullet::AfterReturnFlight() {
    endStepCall_ = eng::Tween::DelayedCall(
                       kEndStepDelay, [this] { ShellBase::DestroyShell(); }, true)
                       .SetLink(*this);
    if (!endStepCall_) ShellBase::DestroyShell();
}

void SmartBullet::OnDestroy() {
    goalConnection_.Disconnect();
}

// ---- routines ----

eng::Routine SmartBullet::MoveOnPathLerp(std::vector<SavedTrajectoryPoint> trajectory,
                                         std::function<void()> onComplete) {
    const float step = world().time().fixedDeltaTime();
    float clock = 0.0f;
    size_t next = 0;
    // Each sample's hits replay once the clock passes the sample; sample 0 holds the hits made before the
    // second sample (a loop starting at sample 1 would drop them).
    while (next < trajectory.size()) {
        const SavedTrajectoryPoint& sample = trajectory[next];
        if (clock <= sample.passedTime && next > 0) {
            const SavedTrajectoryPoint& previous = trajectory[next - 1];
            const float span = sample.passedTime - previous.passedTime;
            const float t = span > 0.0f ? std::clamp((clock - previous.passedTime) / span, 0.0f, 1.0f) : 1.0f;
            MoveBody(glm::mix(previous.nextPoint, sample.nextPoint, t),
                     glm::normalize(glm::slerp(previous.nextRotation, sample.nextRotation, t)));
            clock += step;
            co_await eng::NextFixedStep();
        } else if (clock < sample.passedTime) {  // before the first sample: hold its pose
            MoveBody(sample.nextPoint, sample.nextRotation);
            clock += step;
            co_await eng::NextFixedStep();
        } else {
            for (const auto& recorded : sample.hitted) {
                if (IHittable* hittable = recorded.get()) {
                    BulletHitInfo hitInfo;
                    CallHit(*hittable, hitInfo);
                }
            }
            ++next;
        }
    }
    // The clock passes the last sample within a step of it; finish on it exactly.
    if (!trajectory.empty()) {
        MoveBody(trajectory.back().nextPoint, trajectory.back().nextRotation);
        co_await eng::NextFixedStep();
    }
    if (onComplete) onComplete();
}

eng::Routine SmartBullet::MoveOnPath(std::vector<eng::Vec3> trajectory, float speed,
                                     std::function<void()> onComplete) {
    // Segment by segment at `speed`, each physics step moving to the point at progress u of the current
    // segment and looking a little ahead along it. A step that runs past a segment's end carries the rest of
    // its time into the next segment: the smoothed path has many short segments, and starting each one
    // afresh would lose up to a step per segment and fly far slower than `speed`.
    const float step = world().time().fixedDeltaTime();
    float carried = 0.0f;  // seconds already spent in the current segment
    for (size_t i = 1; i < trajectory.size() && speed > 0.0f; ++i) {
        const eng::Vec3 a = trajectory[i - 1];
        const eng::Vec3 b = trajectory[i];
        const float segmentTime = glm::length(b - a) / speed;
        if (segmentTime <= 0.0f) continue;
        float t = carried;
        for (; t < segmentTime; t += step) {
            const float u = t / segmentTime;
            const eng::Vec3 at = glm::mix(a, b, std::clamp(u, 0.0f, 1.0f));
            const eng::Vec3 ahead = glm::mix(a, b, std::clamp(u + kLookAhead, 0.0f, 1.0f));
            const eng::Vec3 look = ahead - transform().position();
            const eng::Quat rotation = glm::dot(look, look) > 1e-12f
                                           ? eng::LookRotation(glm::normalize(look), eng::kUp)
                                           : transform().rotation();
            MoveBody(at, rotation);
            co_await eng::NextFixedStep();
        }
        carried = t - segmentTime;
    }
    // The walk stops within a step of the end; arrive exactly.
    if (!trajectory.empty()) {
        MoveBody(trajectory.back(), transform().rotation());
        co_await eng::NextFixedStep();
    }
    if (onComplete) onComplete();
}
