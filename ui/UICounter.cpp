/*
 * Builds a timer row and keeps its texts in step with a CounterData entry. FillTimer links the row
 * to an entry and shows its name, pictures and first value; later values go through Refresh, which
 * formats them with FormatValue. The row holds a plain pointer it does not own, so Detach must be
 * called before the entry goes away, while OnDestroy clears the entry's link back to the row.
 */
#include "ui/UICounter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "ui/UICounterManager.h"
#include "ui/UIShopItem.h"

// Manual values are rounded to the nearest whole number: 2.6 of 5 gives "LVL 3/5". Other values
// round up, so 59.2 shows "01:00" and zero appears only when the time is practically over. Minutes
// are not split into hours: 3725 gives "62:05".
std::string UICounter::FormatValue(const CounterData& data, float value) {
    if (data.timerCountType == CounterData::CountType::manual)
        return "LVL " + std::to_string(static_cast<long long>(std::lround(value))) + "/" +
               std::to_string(static_cast<long long>(std::lround(data.timeTotal)));
    // Whole seconds left, shown as minutes and seconds; a running timer never shows a negative time.
    const long long seconds = std::max(0LL, static_cast<long long>(std::ceil(value - 1e-4f)));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", seconds / 60, seconds % 60);
    return buffer;
}

// Without an entry the row keeps its last text, since the total and the kind of timer come from
// the entry.
void UICounter::Refresh(float value) {
    if (!timerData_) return;
    if (eng::Text* t = timerTimeText.get()) t->text = FormatValue(*timerData_, value);
}

// Null only unlinks the row; the old name, pictures and time stay on it.
void UICounter::FillTimer(CounterData* data) {
    timerData_ = data;
    if (!data) return;
    if (eng::UiImage* i = timerIcon.get()) i->sprite = UIShopItem::SpriteFor(data->timerIcon);
    if (eng::UiImage* b = timerBackground.get()) b->sprite = UIShopItem::SpriteFor(data->timerBackground);
    if (eng::Text* t = timerNameText.get()) t->text = data->timerName;
    Refresh(data->timeEstimated);
}

// The check matters when the entry has since been given another row: that newer link must survive
// the end of this one.
void UICounter::OnDestroy() {
    // The row goes with its subscription: the entry stops pointing at it.
    if (timerData_ && timerData_->_UITimer.get() == this) timerData_->_UITimer = nullptr;
    timerData_ = nullptr;
}

// Returns a row with its parts wired but no entry; the icon picture and the texts stay empty until
// FillTimer is called.
UICounter* UICounter::CreateRow(eng::World& world, eng::RectTransform* parent) {
    eng::RectTransform* root = eng::CreateUiObject(world, "Timer", parent);
    root->sizeDelta = eng::Vec2{520.0f, 110.0f};
    auto* background = root->gameObject().AddComponent<eng::UiImage>();
    background->sprite = eng::IconFactory::RoundedPanel();
    background->type = eng::UiImage::Type::Sliced;
    background->color = eng::Color{0.12f, 0.15f, 0.25f, 0.9f};
    background->raycastTarget = false;

    eng::RectTransform* iconRect = eng::CreateUiObject(world, "Icon", root);
    iconRect->SetFixed(eng::Vec2{0.0f, 0.5f}, eng::Vec2{80.0f}, eng::Vec2{60.0f, 0.0f});
    auto* icon = iconRect->gameObject().AddComponent<eng::UiImage>();
    icon->preserveAspect = true;
    icon->raycastTarget = false;

    // Both labels share their anchor and alignment, and neither takes raycasts, so the row does
    // not catch presses.
    auto label = [&](const char* name, eng::Vec2 size, eng::Vec2 position, float fontSize) {
        eng::RectTransform* r = eng::CreateUiObject(world, name, root);
        r->SetFixed(eng::Vec2{0.0f, 0.5f}, size, position);
        auto* t = r->gameObject().AddComponent<eng::Text>();
        t->fontSize = fontSize;
        t->alignment = eng::TextAnchor::MiddleLeft;
        t->raycastTarget = false;
        return t;
    };
    auto* row = root->gameObject().AddComponent<UICounter>();
    row->timerBackground = background;
    row->timerIcon = icon;
    row->timerNameText = label("Name", eng::Vec2{220.0f, 90.0f}, eng::Vec2{230.0f, 0.0f}, 36.0f);
    row->timerTimeText = label("Time", eng::Vec2{170.0f, 90.0f}, eng::Vec2{430.0f, 0.0f}, 44.0f);
    return row;
}
