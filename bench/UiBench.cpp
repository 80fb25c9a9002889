// The UI canvas's per-frame cost: layout and draw-list generation of a 300-widget screen.
//
// The screen is a shop-like page: a vertical column of 25 rows, each row a horizontal group of 4 cards, each
// card a button with a sliced panel image, an icon and a label (300 widgets, 25 layout groups, 1 canvas at
// 1080×1920). UiLayout_300 is the layout pass alone (rectangles, groups, glyph look-ups); UiDrawList_300 the
// geometry alone; UiFrame_300 both, as the module does each frame; UiFrame_300_Counters also changes 25
// labels every frame (counting coins), which forces their text to be laid out again; UiHitTest_300 is one
// IsPointerOverUI (it lays out first, so a test made in Update is correct).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/ContentRegistration.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace {

struct Screen {
    eng::Engine engine{[] {
        eng::EngineOptions o;
        o.simulatedClock = true;
        return o;
    }()};
    eng::UiSystem& ui = engine.AddModule<eng::UiSystem>();
    std::vector<eng::Text*> counters;
    int widgets = 0;

    Screen() {
        // The game's icons: the coin, gem, key and star below.
        RegisterIcons(SLOWSHOT_ASSETS_DIR, eng::TypeRegistry::Shared());
        ui.SetScreenSize(1080, 1920);
        eng::World& w = engine.world();
        eng::RectTransform* root = eng::CreateUiObject(w, "Canvas", nullptr);
        root->gameObject().AddComponent<eng::Canvas>();
        eng::RectTransform* column = eng::CreateUiObject(w, "Column", root);
        column->StretchToParent(20, 20, 20, 20);
        auto* v = column->gameObject().AddComponent<eng::VerticalLayoutGroup>();
        v->spacing = 8;
        v->childControlWidth = v->childControlHeight = true;
        const char* icons[] = {"coin", "gem", "key", "star"};
        for (int r = 0; r < 25; ++r) {
            eng::RectTransform* row = eng::CreateUiObject(w, "Row", column);
            auto* h = row->gameObject().AddComponent<eng::HorizontalLayoutGroup>();
            h->spacing = 8;
            h->childControlWidth = h->childControlHeight = true;
            for (int c = 0; c < 4; ++c) {
                eng::RectTransform* card = eng::CreateUiObject(w, "Card", row);
                auto* img = card->gameObject().AddComponent<eng::UiImage>();
                img->sprite = eng::IconFactory::RoundedPanel();
                img->type = eng::UiImage::Type::Sliced;
                img->color = {0.2f, 0.25f, 0.4f, 1};
                card->gameObject().AddComponent<eng::Button>();
                eng::RectTransform* icon = eng::CreateUiObject(w, "Icon", card);
                icon->SetFixed({0, 0.5f}, {56, 56}, {40, 0});
                auto* ii = icon->gameObject().AddComponent<eng::UiImage>();
                ii->sprite = eng::IconFactory::Get(icons[c]);
                ii->raycastTarget = false;
                eng::RectTransform* label = eng::CreateUiObject(w, "Label", card);
                label->StretchToParent(76, 0, 8, 0);
                auto* t = label->gameObject().AddComponent<eng::Text>();
                t->text = std::to_string(100 * (r + 1) + c);
                t->fontSize = 34;
                t->alignment = eng::TextAnchor::MiddleLeft;
                if (c == 0) counters.push_back(t);
                widgets += 3;
            }
        }
        engine.RunFrames(2);
    }
};

void UiLayout_300(benchmark::State& state) {
    Screen s;
    for (auto _ : state) s.ui.Layout();
    state.counters["widgets"] = s.widgets;
    state.counters["graphics"] = static_cast<double>(s.ui.graphicCount());
}
BENCHMARK(UiLayout_300)->Unit(benchmark::kMicrosecond);

void UiDrawList_300(benchmark::State& state) {
    Screen s;
    s.ui.Layout();
    for (auto _ : state) {
        s.ui.BuildDrawList();
        benchmark::DoNotOptimize(s.ui.drawList().vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(s.ui.drawList().vertices.size());
    state.counters["commands"] = static_cast<double>(s.ui.drawList().commands.size());
}
BENCHMARK(UiDrawList_300)->Unit(benchmark::kMicrosecond);

void UiFrame_300(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.ui.Layout();
        s.ui.BuildDrawList();
    }
}
BENCHMARK(UiFrame_300)->Unit(benchmark::kMicrosecond);

void UiFrame_300_Counters(benchmark::State& state) {
    Screen s;
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (size_t i = 0; i < s.counters.size(); ++i)
            s.counters[i]->text = std::to_string(n * 7 + static_cast<int>(i));
        s.ui.Layout();
        s.ui.BuildDrawList();
    }
}
BENCHMARK(UiFrame_300_Counters)->Unit(benchmark::kMicrosecond);

void UiHitTest_300(benchmark::State& state) {
    Screen s;
    for (auto _ : state) benchmark::DoNotOptimize(s.ui.IsPointerOverUI({540, 960}));
}
BENCHMARK(UiHitTest_300)->Unit(benchmark::kMicrosecond);

}  // namespace
