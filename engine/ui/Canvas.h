#pragma once
// The root of a screen-space interface, and the group that fades or blocks a subtree of it.
//
// A Canvas covers the whole screen. Its scaler turns the screen size into canvas units: with
// ScaleWithScreenSize the canvas is as big as referenceResolution, stretched so that its width
// (matchWidthOrHeight 0), its height (1) or a logarithmic blend of the two fits the screen (or, with
// screenMatchMode Expand/Shrink, the smaller/larger of the two ratios); with
// ConstantPixelSize one canvas unit is scaleFactor × the display's dpi scale pixels. Canvases draw in
// ascending sortingOrder (ties: creation order); the higher one is on top and wins hit tests. A Canvas below
// another Canvas is part of its parent's tree (its own sorting is ignored).
//
// A CanvasGroup multiplies its alpha into every graphic below it and can make the subtree non-interactable
// or transparent to hit tests; ignoreParentGroups starts a fresh chain. Fields are plain data. Main thread.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class RectTransform;

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    // MatchWidthOrHeight blends by matchWidthOrHeight; Expand keeps the whole reference area visible (a
    // portrait screen shown in a landscape window keeps its height and gains width); Shrink fills the screen
    // with part of the reference area.
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;  // ConstantPixelSize only

    // Pixels per canvas unit for a screen of this size.
    float ComputeScale(Vec2 screenPixels, float dpiScale) const;
    // The value used by the last layout.
    float scale() const { return scale_; }
    RectTransform* rectTransform() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    float scale_ = 1.0f;
};

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Whether the groups above (and on) this object let it be used / be hit.
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);
    // The product of the alphas of the groups above (and on) this object: 0 when one of them hides it.
    static float ChainAlpha(const GameObject& object);
};

}  // namespace eng
