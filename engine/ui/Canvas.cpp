#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng {

float Canvas::ComputeScale(Vec2 screen, float dpiScale) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return std::max(1e-4f, scaleFactor * dpiScale);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    const float rw = screen.x / referenceResolution.x, rh = screen.y / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(rw, rh);
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(rw, rh);
    // Blending the logarithms keeps a 2× wider and 2× shorter screen at scale 1 for a 0.5 match, which a
    // linear blend of the two ratios would not.
    const float lw = std::log2(rw);
    const float lh = std::log2(rh);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

RectTransform* Canvas::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

namespace {
// The UI module of the engine this canvas's world runs in (not merely the current engine).
UiSystem* SystemOf(const Component& c) {
    Engine* e = c.world().engine();
    return e ? e->GetModule<UiSystem>() : nullptr;
}
}  // namespace

void Canvas::OnEnable() {
    if (UiSystem* ui = SystemOf(*this)) ui->Register(this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = SystemOf(*this)) ui->Unregister(this);
}

namespace {
template <class F>
bool GroupChainAll(const GameObject& object, F&& test) {
    // One group per object is the rule (a second one on the same object is ignored, as in layout).
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        if (!test(*g)) return false;
        if (g->ignoreParentGroups) return true;
    }
    return true;
}
}  // namespace

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    return GroupChainAll(object, [](const CanvasGroup& g) { return g.interactable; });
}

float CanvasGroup::ChainAlpha(const GameObject& object) {
    float alpha = 1.0f;
    GroupChainAll(object, [&alpha](const CanvasGroup& g) {
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    return GroupChainAll(object, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

}  // namespace eng
