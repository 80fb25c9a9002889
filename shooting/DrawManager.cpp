/*
 * Turns hold events into a stroke of point objects and hands their positions out on release. Start
 * subscribes OnHold, which sends each active event to Draw and each release to CommandLaunch. The
 * stroke itself lives in drawedLine's point list; only its length and the time of the last point
 * are kept here. Since linePositions is a snapshot, GetPoints has to run again after points are
 * added and before they are measured. Update separately remembers the bullet radius that the
 * outline sweep falls back on.
 */
#include "shooting/DrawManager.h"

#include <algorithm>

#include "characters/IOutline.h"
#include "core/AudioHandler.h"
#include "core/Settings.h"
#include "core/User.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/UserInput.h"

namespace {

eng::AudioSource* DrawChannel() {
    AudioHandler* audio = AudioHandler::instance;
    if (!audio || audio->channels.size() <= static_cast<size_t>(DrawManager::kDrawChannel)) return nullptr;
    return audio->channels[DrawManager::kDrawChannel].channelSource.get();
}

bool DrawSoundPlaying() {
    eng::AudioSource* s = DrawChannel();
    return s && s->isPlaying();
}

// Camera::main() is used only when there is no CameraManager; a manager whose camera is unset
// gives null, and Draw then lifts points along world up.
eng::Camera* MainCamera() {
    if (CameraManager* cm = CameraManager::instance) return cm->mainCamera.get();
    return eng::Camera::main();
}

}  // namespace

void DrawManager::Start() {
    if (subscribed_) return;
    if (User* hub = User::instance)
        if (UserInput* input = hub->userInput.get()) {
            // Bound to this component's lifetime because the handler captures this. The
            // subscribed_ flag keeps a repeated Start from drawing every hold event twice.
            input->onHoldRaycast.Subscribe(lifetime(),
                                           [this](bool active, eng::RaycastHit hit) { OnHold(active, hit); });
            subscribed_ = true;
        }
}

void DrawManager::Update() {
    // Remember the bullet's size whenever one flies, for the sweeps of the strokes drawn before later shots.
    if (PlayerGunner* gunner = Player::GetInstance<PlayerGunner>())
        if (Gun* gun = gunner->currentGun.get())
            if (SmartBullet* b = gun->currentShell())
                if (eng::SphereCollider* c = b->currentCollider.get()) bulletRadius = c->radius();
}

void DrawManager::OnHold(bool active, eng::RaycastHit hit) {
    isDrawing = active;
    if (active) {
        Draw(hit.point);
        return;
    }
    CommandLaunch();
    StopDrawSound();
}

void DrawManager::StopDrawSound() {
    if (eng::AudioSource* s = DrawChannel(); s && s->isPlaying()) s->Stop();
}

void DrawManager::Draw(const eng::Vec3& pos) {
    // The length is tested before the new step is added, so the last step may pass the limit: at
    // 29.9 of 30, a step of 0.5 is accepted and gives 30.4, and the next offer is refused.
    if (!drawEnabled || drawLenght >= drawMaxLenght) return;
    CurvedLineRenderer* line = drawedLine.get();
    if (!line) return;
    eng::Camera* cam = MainCamera();
    eng::Vec3 dir{0.0f, 1.0f, 0.0f};
    if (cam) {
        const eng::Vec3 toCam = cam->transform().position() - pos;
        // Normalizing a vector of almost no length gives no usable direction, so a point at the
        // camera keeps the upward default.
        if (glm::length(toCam) > 1e-6f) dir = glm::normalize(toCam);
    }
    const float now = static_cast<float>(world().time().unscaledTime());
    if (now < drawTime + drawDelay) return;
    const eng::Vec3 p = pos + dir * drawHeight;

    // Refreshed first because both the distance tests below and OutlineTargets take the last entry
    // as the end of the stroke.
    line->GetPoints();
    if (!line->linePositions.empty()) {
        const float d = glm::distance(line->linePositions.back(), p);
        // Between the two thresholds, at 0.1 for example, no point is added but the sound is left
        // alone, so slow drawing does not cut it off.
        if (d < kStillDistance) {
            StopDrawSound();
            return;
        }
        if (d < kMinStep) return;
    }
    if (!DrawSoundPlaying())
        if (AudioHandler* audio = AudioHandler::instance) audio->PlayClip("draw", 1.0f, 1.0f, kDrawChannel);

    OutlineTargets(p);

    Player* player = Player::GetInstance();
    if (!player) return;
    if (player->transform().InverseTransformPoint(p).z < kMinForward) return;

    if (line->linePositions.empty())
        DrawPoint(player->transform().position() + eng::Vec3{0.0f, 1.0f, 0.0f} * drawHeight);
    // Set only for an accepted point, so refused offers do not restart the delay.
    drawTime = now;
    DrawPoint(p);
    line->GetPoints();
    const auto& pts = line->linePositions;
    // For the first accepted offer the two entries are the anchor and the new point, so the
    // stretch from the player counts towards the stroke's length.
    if (pts.size() >= 2) drawLenght += glm::distance(pts[pts.size() - 2], pts.back());
    ReshapeWidth();
}

void DrawManager::ReshapeWidth() {
    CurvedLineRenderer* line = drawedLine.get();
    eng::LineRenderer* strip = line ? line->lineRenderer.get() : nullptr;
    if (!strip) return;
    std::vector<eng::Keyframe> keys = strip->widthCurve.keys();
    // A curve needs its second key to be reshaped; a shorter one keeps its own shape.
    if (keys.size() < 2) return;
    // Moves the second width key towards the end of the line over the first third of the allowed
    // length. With a maximum of 30, a length of 5 gives f = 0.5 and time 0.9295; from 10 onwards
    // it stays at 0.999.
    const float f = drawMaxLenght > 0.0f ? std::clamp(drawLenght / (drawMaxLenght / 3.0f), 0.0f, 1.0f) : 1.0f;
    keys[1].time = 0.86f + 0.139f * f;
    keys[1].value = 1.0f;
    // The moved key may have passed a later one, and a curve's keys must be in time order.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    eng::AnimationCurve curve(std::move(keys));
    // The new curve is built from the keys alone, so the wrap modes have to be carried over.
    curve.preWrapMode = strip->widthCurve.preWrapMode;
    curve.postWrapMode = strip->widthCurve.postWrapMode;
    strip->widthCurve = std::move(curve);
}

CurvedLinePoint* DrawManager::DrawPoint(const eng::Vec3& position) {
    CurvedLineRenderer* line = drawedLine.get();
    if (!line) return nullptr;
    eng::GameObject* g = nullptr;
    if (const eng::Template* t = pointPrefab.get()) g = t->Instantiate(world(), &line->transform());
    if (!g) g = world().CreateGameObject("Point", &line->transform());
    CurvedLinePoint* point = g->GetComponent<CurvedLinePoint>();
    if (!point) point = g->AddComponent<CurvedLinePoint>();
    // Placed after parenting, so the point lands at the given position wherever the line object
    // stands.
    g->transform().SetPosition(position);
    line->linePoints.emplace_back(point);
    return point;
}

void DrawManager::CommandLaunch() {
    CurvedLineRenderer* line = drawedLine.get();
    if (!line) return;
    line->GetPoints();
    if (line->linePositions.empty()) return;
    // Handlers get a copy, because a handler that clears or refreshes the line would change
    // linePositions while the list is being read.
    const std::vector<eng::Vec3> points = line->linePositions;
    onDrawCompleted(points);
    ClearDraw();
}

void DrawManager::ClearDraw() {
    if (CurvedLineRenderer* line = drawedLine.get()) line->ClearLine();
    // A cleared line starts its next stroke from nothing, whoever cleared it.
    drawLenght = 0.0f;
}

bool DrawManager::BulletRadius(float& radius) const {
    PlayerGunner* gunner = Player::GetInstance<PlayerGunner>();
    Gun* gun = gunner ? gunner->currentGun.get() : nullptr;
    if (!gun) return false;
    if (SmartBullet* b = gun->currentShell())
        if (eng::SphereCollider* c = b->currentCollider.get()) {
            radius = c->radius();
            return true;
        }
    if (bulletRadius <= 0.0f) return false;
    radius = bulletRadius;
    return true;
}

void DrawManager::OutlineTargets(const eng::Vec3& p) {
    std::shared_ptr<const Settings> settings = Settings::GetSettings();
    if (!settings || !settings->enableOutline) return;
    CurvedLineRenderer* line = drawedLine.get();
    // A stroke's first offer finds no points yet and is not swept; sweeping starts once the anchor
    // and the first point exist.
    if (!line || line->linePositions.size() < 2) return;
    float radius = 0.0f;
    if (!BulletRadius(radius)) return;
    const eng::Vec3 last = line->linePositions.back();
    const float distance = glm::distance(p, last);
    // Guards the division that makes the cast direction a unit vector. The cast runs backwards
    // from the offer: p at x = 3 and last at x = 1 give direction (-1, 0, 0) and distance 2.
    if (distance <= 0.0f) return;
    const std::vector<eng::RaycastHit> hits =
        eng::Physics::SphereCastAll(p, radius, (last - p) / distance, distance, settings->hitLayer);
    for (const eng::RaycastHit& hit : hits) {
        if (!hit.collider) continue;
        IOutline* outline = hit.collider->gameObject().GetComponentInParent<IOutline>();
        // One target can be hit through several colliders; once its outline is on, this test stops
        // the sound and haptic from repeating.
        if (!outline || outline->outlineEnabled) continue;
        if (AudioHandler* audio = AudioHandler::instance) audio->PlayClip("highlight");
        if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
        outline->SetOutline(true);
    }
}
