#include "ui/UIPreviewStage.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "ui/UIPreviewsHandler.h"

namespace {

// Far below every level, each stage of a scene on its own spot.
constexpr float kStageDepth = -5000.0f;
constexpr float kStageSpacing = 100.0f;
// The handler's holders place previews in interface units (an item at scale 300, a character at 100 on a
// 1.8 m body); the stage shrinks them back to metres, so the camera stays within the fog's start.
constexpr float kStageScale = 0.01f;
constexpr float kItemRestScale = 300.0f;
constexpr float kMargin = 1.12f;
constexpr float kCameraDistance = 4.0f;  // times the framed radius

int StageCount = 0;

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

    eng::GameObject* root = w.CreateGameObject("PreviewStage " + gameObject().name());
    root->transform().SetPosition(eng::Vec3{0.0f, kStageDepth, kStageSpacing * static_cast<float>(StageCount++)});
    root->transform().SetLocalScale(eng::Vec3{kStageScale});
    root->SetLayer(uiLayer);
    root_ = root;
    auto holder = [&](const char* name) {
        eng::GameObject* h = w.CreateGameObject(name);
        h->transform().SetParent(&root->transform(), false);
        h->SetLayer(uiLayer);
        return &h->transform();
    };
    if (UIPreviewsHandler* h = handler.get()) {
        if (!h->previewHolder) h->previewHolder = holder("ItemHolder");
        if (!h->previewWearHolder) {
            eng::Transform* wear = holder("WearHolder");
            // A character stands on the holder: lower it so the body's middle sits at the stage's centre.
            wear->SetLocalPosition(eng::Vec3{0.0f, -90.0f, 0.0f});
            wear->gameObject().SetActive(false);
            h->previewWearHolder = wear;
        }
    }

    auto* rect = GetComponent<eng::RectTransform>();
    const eng::Vec2 size = rect ? eng::Vec2{rect->rect().width, rect->rect().height} : eng::Vec2{1.0f};
    const float aspect = size.x > 1.0f && size.y > 1.0f ? size.x / size.y : 1.0f;
    const int side = std::max(16, textureSize);
    texture_ = aspect >= 1.0f ? std::make_shared<eng::RenderTexture>(side, std::max(16, static_cast<int>(side / aspect)))
                              : std::make_shared<eng::RenderTexture>(std::max(16, static_cast<int>(side * aspect)), side);
    texture_->image->name = "Preview " + gameObject().name();
    texture_->image->filterLinear = true;
    texture_->image->repeat = false;

    // Not under the stage's root: the camera's view must not take the root's scale.
    eng::GameObject* camObject = w.CreateGameObject("PreviewCamera " + gameObject().name());
    auto* cam = camObject->AddComponent<eng::Camera>();
    cam->orthographic = true;
    cam->clearFlags = eng::ClearFlags::SolidColor;
    cam->backgroundColor = background;
    cam->cullingMask = eng::LayerMask::Layer(uiLayer);
    cam->targetTexture = texture_;
    cam->nearClipPlane = 0.01f;
    cam->farClipPlane = 50.0f;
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
}

void UIPreviewStage::OnDestroy() {
    if (eng::GameObject* root = root_.get()) world().Destroy(root);
    if (eng::Camera* cam = camera_.get()) world().Destroy(&cam->gameObject());
}

void UIPreviewStage::LateUpdate() {
    eng::Camera* cam = camera_.get();
    if (!cam) return;
    const bool framed = Frame();
    cam->SetEnabled(framed);
    // The picture shows once the camera drew into it since the element was shown (never without graphics).
    if (eng::UiImage* img = image_.get()) img->SetEnabled(framed && texture_->renderCount > shownRender_);
}

// Points the camera at the preview; false when there is nothing to show.
bool UIPreviewStage::Frame() {
    UIPreviewsHandler* h = handler.get();
    eng::GameObject* root = root_.get();
    if (!h || !root) return false;
    eng::GameObject* preview = h->currentPreview.get();
    if (!preview || !preview->activeInHierarchy()) return false;
    eng::Transform* wearHolder = h->previewWearHolder.get();
    const bool character = wearHolder && preview->transform().IsChildOf(*wearHolder);
    // The animated scale between the preview's resting size and now.
    eng::Transform* pivot = character ? wearHolder : h->previewHolder.get();
    float factor = pivot ? Largest(pivot->localScale()) : 1.0f;
    if (!character) factor *= Largest(preview->transform().localScale()) / kItemRestScale;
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
    const eng::Vec3 centre = (lo + hi) * 0.5f;
    const float radius = glm::length(hi - lo) * 0.5f;
    if (factor > 0.05f && (framed_ != preview || restRadius_ <= 0.0f)) {
        restRadius_ = radius / factor;
        framed_ = preview;
    }
    if (restRadius_ <= 0.0f) return false;
    const eng::Vec3 base = pivot ? pivot->position() : root->transform().position();
    const eng::Vec3 target = factor > 0.05f ? base + (centre - base) / factor : base;
    eng::Camera* cam = camera_.get();
    const float half = restRadius_ * kMargin;
    cam->orthographicSize = cam->aspect() >= 1.0f ? half : half / cam->aspect();
    cam->nearClipPlane = restRadius_ * 0.05f;
    cam->farClipPlane = restRadius_ * (kCameraDistance + 4.0f);
    eng::Transform& t = cam->transform();
    t.SetPosition(target - eng::Vec3{0.0f, 0.0f, restRadius_ * kCameraDistance});
    t.SetRotation(eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    return true;
}
