#pragma once
// A tiny fixture for canvas tests: an engine with a UiSystem and a canvas at one pixel per canvas unit, so
// expected screen rectangles can be written down directly (remember: canvas y is up, screen y is down).
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineTest.h"

namespace ui_test {

class UiTest : public testing_support::EngineTest {
protected:
    eng::UiSystem& ui = engine.AddModule<eng::UiSystem>();
    eng::RectTransform* root = nullptr;
    eng::Canvas* canvas = nullptr;

    void MakeCanvas(int w, int h) {
        ui.SetScreenSize(w, h);
        root = eng::CreateUiObject(world(), "Canvas", nullptr);
        canvas = root->gameObject().AddComponent<eng::Canvas>();
        canvas->scaleMode = eng::Canvas::ScaleMode::ConstantPixelSize;
    }
    void SetUp() override { MakeCanvas(1000, 800); }

    // A fixed-size element: centre (cx, cy) in canvas units from the lower-left corner of its parent.
    eng::RectTransform* Box(eng::RectTransform* parent, float cx, float cy, float w, float h,
                            const char* name = "Box") {
        eng::RectTransform* rt = eng::CreateUiObject(world(), name, parent);
        rt->SetFixed({0, 0}, {w, h}, {cx, cy});
        return rt;
    }
    eng::UiImage* Img(eng::RectTransform* rt) { return rt->gameObject().AddComponent<eng::UiImage>(); }
};

inline void ExpectBounds(const eng::ClipRectF& r, float x, float y, float w, float h, float tol = 1e-3f) {
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

}  // namespace ui_test
