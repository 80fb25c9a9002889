#include "ui/UIPreviewStage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "ui/UIPreviewsHandler.h"

namespace {

// Far below every level, each stage of a scene on its own spot.
constexpr float kStageDepth = -2000.0f;
constexpr float kStageSpacing = 100.0f;
constexpr int kStageSpots = 8;  // a scene has a few stages; the spots are reused scene after scene
// The handler places previews in interface units (an item at scale 300, a character at 100): the stage's
// scale brings each one to a radius of one metre, well within the fog's start, seen from kCameraDistance.
// The framing holds a preview at the size its show animation ends at (an item at 440, the character holder at
// 1.25), so a gift's preview fits once grown; the shop's, placed at 300 and 1, stand a little smaller.
constexpr float kItemRestScale = 440.0f;
constexpr float kWearHolderRestScale = 1.25f;
constexpr float kMargin = 0.8f;  // half the view's height, in metres
constexpr float kCameraDistance = 3.0f;
constexpr float kDegreesPerSecond = 40.0f;

int StageCount = 0;  // NOLINT: stages of one process take separate spots

float Largest(const eng::Vec3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

}  // namespace

void UIPreviewStage::Awake() {
    Build();
}

void UIPreviewStage::Build() {
    if (root_) return;
    eng::World& w = world();
    if (!handler) handler = GetComponentInParent<UIPreviewsHandler>(true);
    if (!handler) handler = GetComponentInChildren<UIPreviewsHandler>(true);
    const int uiLayer = std::max(0, eng::Layers::NameToLayer("UI"));

    // root (far away; its scale brings the preview to one metre) > turntable (turns) > centring (puts the
    // preview's middle on the turning axis) > the handler's holders.
    eng::GameObject* root = w.CreateGameObject("PreviewStage " + gameObject().name());
    root->transform().SetPosition(
        eng::Vec3{0.0f, kStageDepth, kStageSpacing * static_cast<float>(StageCount++ % kStageSpots)});
    root->SetLayer(uiLayer);
    root_ = root;
    auto child = [&](const char* name, eng::Transform& parent) {
        eng::GameObject* h = w.CreateGameObject(name);
        h->transform().SetParent(&parent, false);
        h->SetLayer(uiLayer);
        return &h->transform();
    };
    eng::Transform* turntable = child("Turntable", root->transform());
    turntable_ = turntable;
    eng::Transform* centring = child("Centring", *turntable);
    centring_ = centring;
    if (UIPreviewsHandler* h = handler.get()) {
        if (!h->previewHolder) h->previewHolder = child("ItemHolder", *centring);
        if (!h->previewWearHolder) {
            eng::Transform* wear = child("WearHolder", *centring);
            wear->gameObject().SetActive(false);
            h->previewWearHolder = wear;
        }
    }

    texture_ = std::make_shared<eng::RenderTexture>(std::max(16, textureSize), std::max(16, textureSize));
    texture_->image = std::make_shared<eng::Image>(texture_->width, texture_->height);
    texture_->image->name = "Preview " + gameObject().name();
    texture_->image->filterLinear = true;
    texture_->image->repeat = false;

    // Not under the stage's root: the camera's view must not take the root's scale.
    eng::GameObject* camObject = w.CreateGameObject("PreviewCamera " + gameObject().name());
    camObject->transform().SetPosition(root->transform().position() - eng::Vec3{0.0f, 0.0f, kCameraDistance});
    auto* cam = camObject->AddComponent<eng::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = kMargin;
    cam->clearFlags = eng::ClearFlags::SolidColor;
    cam->backgroundColor = background;
    cam->cullingMask = eng::LayerMask::Layer(uiLayer);
    cam->targetTexture = texture_;
    cam->nearClipPlane = kCameraDistance - 2.0f;
    cam->farClipPlane = kCameraDistance + 2.0f;
    cam->depth = -100.0f;
    cam->SetEnabled(false);
    camera_ = cam;

    image_ = GetComponent<eng::UiImage>();
    if (!image_) image_ = gameObject().AddComponent<eng::UiImage>();
    image_->sprite = eng::Sprite::FromImage(texture_->image, texture_->image->name);
    image_->raycastTarget = false;
    image_->preserveAspect = true;
    image_->SetEnabled(false);
}

void UIPreviewStage::OnEnable() {
    shownRender_ = texture_ ? texture_->renderCount : 0;
    if (eng::UiImage* img = image_.get()) img->SetEnabled(false);
}

void UIPreviewStage::OnDisable() {
    if (eng::Camera* cam = camera_.get()) cam->SetEnabled(false);
    if (eng::GameObject* flat = replaces.get(); flat && showing_) flat->SetActive(true);
    showing_ = false;
}

void UIPreviewStage::OnDestroy() {
    if (eng::GameObject* root = root_.get()) world().Destroy(root);
    if (eng::Camera* cam = camera_.get()) world().Destroy(&cam->gameObject());
}

void UIPreviewStage::LateUpdate() {
    eng::Camera* cam = camera_.get();
    if (!cam) return;
    MatchAspect();
    if (eng::Transform* t = turntable_.get()) {
        turn_ = std::fmod(turn_ + kDegreesPerSecond * world().engine()->time().unscaledDeltaTime(), 360.0f);
        t->SetLocalEulerAngles(eng::Vec3{0.0f, turn_, 0.0f});
    }
    const bool framed = Frame();
    cam->SetEnabled(framed);

    // The picture shows while there is something to frame and a renderer to draw it: a drawn frame renders
    // the preview's camera before the interface, so the picture is never stale (never without graphics).
    eng::Engine* e = eng::Engine::TryCurrent();
    const eng::Renderer* r = e ? e->GetModule<eng::Renderer>() : nullptr;
    const bool drawsNow = r && r->hasGraphics();
    const bool show = framed && (drawsNow || texture_->renderCount > shownRender_);
    if (eng::UiImage* img = image_.get()) img->SetEnabled(show);
    if (eng::GameObject* flat = replaces.get(); flat && show != showing_) flat->SetActive(!show);
    showing_ = show;
}

// The texture takes the element's shape once the interface is laid out (and again if it changes).
void UIPreviewStage::MatchAspect() {
    auto* rect = GetComponent<eng::RectTransform>();
    if (!rect || rect->rect().width < 2.0f || rect->rect().height < 2.0f) return;
    const float aspect = rect->rect().width / rect->rect().height;
    const int side = std::max(16, textureSize);
    const int w = aspect >= 1.0f ? side : std::max(16, static_cast<int>(static_cast<float>(side) * aspect));
    const int h = aspect >= 1.0f ? std::max(16, static_cast<int>(static_cast<float>(side) / aspect)) : side;
    if (w == texture_->width && h == texture_->height) return;
    texture_->width = w;
    texture_->height = h;
    // The picture and its sprite take the new size now, before the next read-back fills it.
    const std::string name = texture_->image->name;
    const uint64_t version = texture_->image->version;
    *texture_->image = eng::Image(w, h);
    texture_->image->version = version;
    texture_->image->name = name;
    texture_->image->filterLinear = true;
    texture_->image->repeat = false;
    texture_->image->MarkChanged();
    if (eng::UiImage* img = image_.get()) img->sprite = eng::Sprite::FromImage(texture_->image, name);
}

// Frames the preview: false when there is nothing to show.
bool UIPreviewStage::Frame() {
    UIPreviewsHandler* h = handler.get();
    eng::GameObject* root = root_.get();
    eng::Transform* centring = centring_.get();
    if (!h || !root || !centring) return false;
    eng::GameObject* preview = h->currentPreview.get();
    if (!preview || !preview->activeInHierarchy()) return false;
    // The animated scale between the preview's resting size and now; measured when it is not near 0.
    eng::Transform* wearHolder = h->previewWearHolder.get();
    const bool character = wearHolder && preview->transform().IsChildOf(*wearHolder);
    eng::Transform* pivot = character ? wearHolder : h->previewHolder.get();
    float factor = pivot ? Largest(pivot->localScale()) : 1.0f;
    if (character) factor /= kWearHolderRestScale;
    if (!character) factor *= Largest(preview->transform().localScale()) / kItemRestScale;
    if (factor < 0.05f) return framed_ == preview;  // growing from nothing: keep the framing it has
    eng::Vec3 lo{1e30f}, hi{-1e30f};
    bool any = false;
    for (eng::RenderComponent* r : root->GetComponentsInChildren<eng::RenderComponent>(false)) {
        if (!r->enabled()) continue;
        const eng::Bounds b = r->worldBounds();
        lo = glm::min(lo, b.min());
        hi = glm::max(hi, b.max());
        any = true;
    }
    if (!any) return false;
    eng::Transform& rootT = root->transform();
    // How far the preview's middle, at its resting size, lies off the turning axis (in the turntable's
    // space, where the centring object's offset is measured; the animated scale grows about the pivot).
    eng::Transform* turntable = centring->parent();
    const eng::Vec3 pivotAt =
        turntable->InverseTransformPoint(pivot ? pivot->position() : centring->position());
    const eng::Vec3 middle =
        pivotAt + (turntable->InverseTransformPoint((lo + hi) * 0.5f) - pivotAt) / factor;
    if (framed_ != preview) {
        const float rootScale = Largest(rootT.localScale());
        const float radius = glm::length(hi - lo) * 0.5f / factor / std::max(1e-6f, rootScale);
        if (radius <= 1e-6f) return false;
        // Bounded, so a body built under the stage keeps its size above float precision this far out.
        const float scale = std::clamp(1.0f / radius, 0.002f, 10.0f);
        rootT.SetLocalScale(eng::Vec3{scale});
        framedRadius_ = radius * scale;
        centring->SetLocalPosition(centring->localPosition() - middle);
        framed_ = preview;
    } else {
        // The idle rocking and bobbing move the middle off the axis: follow it gently.
        centring->SetLocalPosition(centring->localPosition() - middle * 0.1f);
    }
    eng::Camera* cam = camera_.get();
    const float half = framedRadius_ * kMargin;
    cam->orthographicSize = cam->aspect() >= 1.0f ? half : half / cam->aspect();
    cam->nearClipPlane = framedRadius_ * (kCameraDistance - 2.0f);
    cam->farClipPlane = framedRadius_ * (kCameraDistance + 2.0f);
    cam->transform().SetPosition(rootT.position() - eng::Vec3{0.0f, 0.0f, framedRadius_ * kCameraDistance});
    return true;
}
