/*
 * Draws the joystick's two pictures by computing each pixel from distances to simple shapes, and
 * moves them on events from UserInput. The first move after a fade places and shows the base;
 * later moves only shift the knob. isHidden changes at the start of a fade, not at its end, so a
 * new touch during the fade-out brings the joystick back at the new place.
 */
#include "ui/UIInput.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Image.h"
#include "engine/ui/UiImage.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shooting/UserInput.h"
#include "ui/UIManager.h"
#include "ui/UiTweens.h"

namespace {
constexpr float kFade = 0.3f;

using eng::Color;
using eng::Vec2;

// Turns a signed distance in pixels (negative inside the shape) into coverage, giving an edge one
// pixel wide: -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
float Cover(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Colours aren't premultiplied, hence the division by the resulting alpha. White at half coverage
// over a clear pixel gives alpha 0.5 and colour (1 × 0.5) / 0.5 = 1, so edges don't darken. Zero
// alpha returns early to avoid dividing by zero.
Color Over(const Color& dst, const Color& src, float coverage) {
    const float a = src.a * coverage;
    const float outA = a + dst.a * (1.0f - a);
    if (outA <= 0.0f) return Color::Clear();
    auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA};
}

// Distance from p to the segment ab.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    // The clamp keeps the nearest point between the ends, which rounds the stroke's caps. The ends
    // must differ, or the divisor is zero.
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Calls paint once per pixel with the pixel's centre relative to the picture's centre, so for 256
// pixels both coordinates run from -127.5 to 127.5.
template <class Paint>
eng::SpritePtr Picture(const char* name, Paint paint) {
    const int n = UIInput::kPictureSize;
    auto image = std::make_shared<eng::Image>(n, n);
    image->name = name;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) image->SetPixel(x, y, paint(Vec2{x + 0.5f, y + 0.5f} - Vec2{n * 0.5f}));
    image->MarkChanged();
    return eng::Sprite::FromImage(image, name);
}
}  // namespace

eng::SpritePtr UIInput::BasePicture() {
    // A function-local static: the pixels are computed on the first call, and later calls share
    // the sprite.
    static eng::SpritePtr sprite = Picture("joystick_base", [](Vec2 p) {
        const float r = glm::length(p);
        // Radius 124 within a half-size of 128 leaves room for the smoothed edge.
        Color px = Over(Color::Clear(), Color{0.0f, 0.0f, 0.0f, 0.28f}, Cover(r - 124.0f));
        // A ring 4 pixels to either side of radius 118, so from 114 to 122.
        px = Over(px, Color{1.0f, 1.0f, 1.0f, 0.85f}, Cover(std::abs(r - 118.0f) - 4.0f));
        for (Vec2 d : {Vec2{0, -1}, Vec2{0, 1}, Vec2{-1, 0}, Vec2{1, 0}}) {
            // For d = (0, -1) side is (1, 0), so the strokes run from (0, -100) to (16, -82) and
            // (-16, -82).
            const Vec2 side{-d.y, d.x};
            const Vec2 tip = d * 100.0f, back = d * 82.0f;
            // Both strokes are merged by the smaller distance and blended once; blended
            // separately, the translucent white would double up at the tip.
            const float arm = std::min(SegmentDistance(p, tip, back + side * 16.0f),
                                       SegmentDistance(p, tip, back - side * 16.0f));
            px = Over(px, Color{1.0f, 1.0f, 1.0f, 0.7f}, Cover(arm - 4.0f));
        }
        return px;
    });
    return sprite;
}

eng::SpritePtr UIInput::KnobPicture() {
    static eng::SpritePtr sprite = Picture("joystick_knob", [](Vec2 p) {
        const float r = glm::length(p);
        const float shadow = glm::length(p - Vec2{0.0f, 8.0f});
        // The shadow is centred 8 pixels off in y and fades from full at distance 110 to nothing
        // at 122.
        Color px = Over(Color::Clear(), Color{0.0f, 0.0f, 0.0f, 0.3f},
                        std::clamp((122.0f - shadow) / 12.0f, 0.0f, 1.0f));
        px = Over(px, Color{1.0f, 1.0f, 1.0f, 0.95f}, Cover(r - 110.0f));
        px = Over(px, Color{0.78f, 0.82f, 0.9f, 1.0f}, Cover(std::abs(r - 70.0f) - 5.0f));
        return px;
    });
    return sprite;
}

void UIInput::Awake() {
    UIScreen::Awake();
    if (eng::CanvasGroup* g = joystickCanvas.get())
        if (auto* base = g->GetComponent<eng::UiImage>(); base && !base->sprite) base->sprite = BasePicture();
    if (eng::RectTransform* knob = joystick.get())
        if (auto* image = knob->GetComponent<eng::UiImage>(); image && !image->sprite)
            image->sprite = KnobPicture();
    if (eng::CanvasGroup* g = joystickCanvas.get()) {
        g->alpha = 0.0f;
        g->gameObject().SetActive(false);
    }
    isHidden = true;
    // The touch input's joystick view tells the picture what to do.
    UserInput::onJoystickMove.Subscribe(lifetime(), [this](eng::Vec2 direction) { MoveJoystick(direction); });
    UserInput::onJoystickFade.Subscribe(lifetime(), [this] { FadeJoystick(); });
}

void UIInput::MoveJoystick(eng::Vec2 direction) {
    eng::CanvasGroup* g = joystickCanvas.get();
    if (isHidden && g) {
        // An unfinished fade-out would switch the object off at its end.
        groupFade_.Kill();
        g->gameObject().SetActive(true);
        groupFade_ = ui_tweens::FadeGroup(*g, 1.0f, kFade);
        // Under the finger: the pointer in the main canvas, as the joystick's anchored position.
        if (auto* rect = g->GetComponent<eng::RectTransform>(); rect && UIManager::instance)
            if (eng::Input* input = eng::Input::Current())
                rect->anchoredPosition = UIManager::instance->ScreenToCanvasPoint(input->pointerPosition());
        isHidden = false;
    }
    // A zero direction can still show the joystick above, but leaves the knob where it is.
    if (direction == eng::Vec2{0.0f}) return;
    _joystickTween.Kill();
    // Direction (1, 0) puts the knob at (50, 0). The length isn't limited here.
    if (eng::RectTransform* knob = joystick.get()) knob->anchoredPosition = direction * kKnobRange;
}

void UIInput::FadeJoystick() {
    if (isHidden) return;
    isHidden = true;
    _joystickTween.Kill();
    if (eng::RectTransform* knob = joystick.get())
        _joystickTween = ui_tweens::MoveAnchored(*knob, eng::Vec2{0.0f}, kFade);
    if (eng::CanvasGroup* g = joystickCanvas.get()) {
        groupFade_.Kill();
        eng::GameObject* go = &g->gameObject();
        // The object is switched off only once the fade has completed, otherwise it would vanish
        // at once.
        groupFade_ = ui_tweens::FadeGroup(*g, 0.0f, kFade).OnComplete([go] { go->SetActive(false); });
    }
}
