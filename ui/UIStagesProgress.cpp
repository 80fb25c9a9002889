// League arithmetic: league sizes come from `stagesInLeague`, the last size repeating forever. The stage
// number is walked down league by league until it fits; a size below 1 would never let it fit, so the table
// is checked when the component is created (ValidateLeagues).
#include "ui/UIStagesProgress.h"

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "ui/MetaTweens.h"
#include "ui/UIShopItem.h"
#include "ui/UiTweens.h"

namespace {

// The parent of a point's picture. The parent is what gets scaled, resized and hidden for levels
// outside the league, while the fades run on the picture itself. Null when the point is missing or
// has no parent.
eng::Transform* HolderOf(eng::UiImage* point) {
    return point ? point->transform().parent() : nullptr;
}

}  // namespace

// Repairs the table in place and reports all bad entries with a single error line: {5, 0, -2}
// becomes {5, 1, 1} and the result is false. Emptiness is noted before the table is filled, so an
// empty one still counts as bad.
bool UIStagesProgress::ValidateLeagues(std::vector<int>& table) {
    bool good = !table.empty();
    if (table.empty()) table = {10};
    for (int& size : table)
        if (size < 1) {
            size = 1;
            good = false;
        }
    if (!good)
        eng::log::Error(
            "UIStagesProgress: stagesInLeague holds a league of no levels (or none at all); such "
            "leagues count as 1 level");
    return good;
}

void UIStagesProgress::Awake() {
    UIScreen::Awake();
    ValidateLeagues(stagesInLeague);
}

// Clamps the index to the last entry and the size to at least 1. Both league walks rely on this:
// each pass subtracts 1 or more, so they end even if the table was emptied or changed after Awake.
int UIStagesProgress::SizeAt(size_t index) const {
    if (stagesInLeague.empty()) return 1;
    return std::max(1, stagesInLeague[std::min(index, stagesInLeague.size() - 1)]);
}

// Example with sizes {5, 10} and 17 levels passed, league_ starting at 0: stage 18 loses 5, then
// 10, leaving 3. So league_ is 2, level_ is 3 and the league holds stages 16 to 25.
void UIStagesProgress::CalculateLeagues(int currentLevel) {
    int a = currentLevel + 1;
    size_t index = 0;
    while (SizeAt(index) < a) {
        ++league_;
        a -= SizeAt(index);
        index = std::min(index + 1, stagesInLeague.empty() ? size_t{0} : stagesInLeague.size() - 1);
    }
    level_ = a;
    const int n = SizeAt(index);
    levelNumbers_.assign(static_cast<size_t>(n), 0);
    // The league's first stage is the current one (currentLevel + 1) less the level_ - 1 stages
    // before it: 17 - 3 + 2 = 16 in the example above.
    for (int i = 0; i < n; ++i) levelNumbers_[static_cast<size_t>(i)] = currentLevel - level_ + 2 + i;
    // A row may have more points than the league has levels; the holders past the league's size
    // are switched off.
    for (size_t i = 0; i < levelsPointsFill.size(); ++i)
        if (eng::Transform* holder = HolderOf(levelsPointsFill[i].get()))
            holder->gameObject().SetActive(static_cast<int>(i) < n);
    const int pictures = static_cast<int>(stageSkins.size());
    // Leagues beyond the last picture start over from the first: with 3 pictures, league 7 becomes
    // league 1 and loops_ is 2.
    if (pictures > 0 && league_ > pictures - 1) {
        loops_ = league_ / pictures;
        league_ -= loops_ * pictures;
    }
}

// The same walk as CalculateLeagues, but it takes a 1-based stage number and changes no field:
// with sizes {5, 10}, stage 18 gives 3.
int UIStagesProgress::GetLevelInLeague(int level) const {
    int a = level;
    size_t index = 0;
    while (SizeAt(index) < a) {
        a -= SizeAt(index);
        index = std::min(index + 1, stagesInLeague.empty() ? size_t{0} : stagesInLeague.size() - 1);
    }
    return a;
}

// Starts two endless pulses, a fade on the picture and a scale on its holder, so whoever ends the
// highlight must kill both. With `fromHalf` the alpha swings between 0.5 and 1; otherwise it
// starts from the alpha the picture has now.
void UIStagesProgress::Highlight(eng::UiImage* point, float duration, eng::Ease pulseEase, bool fromHalf) {
    if (!point) return;
    point->sprite = UIShopItem::SpriteFor(currentSprite);
    point->gameObject().SetActive(true);
    if (fromHalf) point->color.a = 0.5f;
    meta_tweens::Fade(point, 1.0f, duration).SetEase(eng::Ease::Linear).SetLoops(-1, eng::LoopType::Yoyo);
    if (eng::Transform* holder = HolderOf(point))
        meta_tweens::Scale(holder, 1.1f, duration).SetEase(pulseEase).SetLoops(-1, eng::LoopType::Yoyo);
    currentLevelImage = point;
}

void UIStagesProgress::InitializeUI(int currentLevel, const std::string& labelText) {
    for (auto& ref : levelsPointsFill)
        if (eng::UiImage* p = ref.get()) p->color = eng::Color{1.0f, 1.0f, 1.0f, 0.0f};
    // The last highlight may be caught in mid-pulse, so its tweens are killed and the holder's
    // scale is put back to 1 before the row is drawn again.
    if (eng::UiImage* previous = currentLevelImage.get()) {
        previous->sprite = UIShopItem::SpriteFor(completeSprite);
        eng::Tween::Kill(previous);
        if (eng::Transform* holder = HolderOf(previous)) {
            eng::Tween::Kill(holder);
            holder->SetLocalScale(eng::Vec3{1.0f});
        }
    }
    if (eng::Text* t = levelText.get()) t->text = labelText;
    CalculateLeagues(currentLevel);
    if (!stageSkins.empty()) {
        // The next picture wraps round: with 3 pictures and league_ 2, the next one is picture 0.
        const size_t k = static_cast<size_t>(league_) % stageSkins.size();
        if (eng::UiImage* img = currentSkin.get()) img->sprite = UIShopItem::SpriteFor(stageSkins[k]);
        if (eng::UiImage* img = nextSkin.get())
            img->sprite = UIShopItem::SpriteFor(stageSkins[(k + 1) % stageSkins.size()]);
    }
    // The current point gets the complete picture too; Highlight then replaces it with the current
    // one, or the point is hidden below.
    for (int i = 0; i < level_ && static_cast<size_t>(i) < levelsPointsFill.size(); ++i)
        if (eng::UiImage* p = levelsPointsFill[static_cast<size_t>(i)].get()) {
            p->color = eng::Color::White();
            p->sprite = UIShopItem::SpriteFor(completeSprite);
        }
    const size_t current = static_cast<size_t>(level_ - 1);
    if (current >= levelsPointsFill.size()) return;
    eng::UiImage* point = levelsPointsFill[current].get();
    if (!point) return;
    if (!hightlightCurrent) {
        point->gameObject().SetActive(false);
        return;
    }
    Highlight(point, 0.3f, eng::Ease::OutSine, true);
}

// Turns the highlighted point into a completed one, then moves the highlight on. The check fades
// in from 0.5 to 0.85 seconds, ahead of the next point's pulse at 1 second.
void UIStagesProgress::ProgressTo() {
    eng::UiImage* point = currentLevelImage.get();
    if (!point) return;
    eng::Tween::Kill(point);
    if (eng::Transform* holder = HolderOf(point)) {
        eng::Tween::Kill(holder);
        holder->SetLocalScale(eng::Vec3{1.0f});
    }
    point->sprite = UIShopItem::SpriteFor(completeSprite);
    point->gameObject().SetActive(true);
    point->color.a = 0.0f;
    meta_tweens::Fade(point, 1.0f, 0.35f).SetDelay(0.5f);
    // level_ counts from 1, so its value is also the zero-based index of the next point: at level_
    // 3 that is index 3, the fourth point. At the league's end there is no such point and no
    // highlight follows.
    const size_t next = static_cast<size_t>(level_);
    ++level_;
    if (next >= levelNumbers_.size() || next >= levelsPointsFill.size()) return;
    // Held weakly because the point may be destroyed during the one-second wait.
    eng::WeakRef<eng::UiImage> nextPoint = levelsPointsFill[next];
    ui_tweens::Delay(*this, 1.0f, [this, nextPoint] {
        if (nextPoint) Highlight(nextPoint.get(), 0.6f, eng::Ease::InOutSine, false);
    });
}

// `level` is the 1-based position inside the league, not the stage number; GetLevelInLeague
// converts one to the other.
void UIStagesProgress::SetPointSize(int level, eng::Vec2 size) {
    const size_t i = static_cast<size_t>(level - 1);
    if (level < 1 || i >= levelsPointsFill.size()) return;
    eng::Transform* holder = HolderOf(levelsPointsFill[i].get());
    if (auto* r = holder ? holder->gameObject().GetComponent<eng::RectTransform>() : nullptr)
        r->sizeDelta = size;
}

void UIStagesProgress::ShowLabelAt(int labelID, int level, float labelYPos) {
    const size_t i = static_cast<size_t>(level - 1);
    if (labelID < 0 || static_cast<size_t>(labelID) >= labels.size() || level < 1 ||
        i >= levelsPointsFill.size())
        return;
    eng::Transform* holder = HolderOf(levelsPointsFill[i].get());
    eng::LayoutGroup* group = layout.get();
    if (!holder || !group) return;
    eng::GameObject* copy = labels[static_cast<size_t>(labelID)].Instantiate(&group->transform());
    auto* rect = copy ? copy->GetComponent<eng::RectTransform>() : nullptr;
    if (!rect) return;
    // Places the copy right after its point among the row's children.
    copy->transform().SetSiblingIndex(holder->GetSiblingIndex() + 1);
    // The label takes no place in the row: it floats above its point.
    if (!copy->GetComponent<eng::LayoutElement>())
        copy->AddComponent<eng::LayoutElement>()->ignoreLayout = true;
    // Lays the row out now, because the holder's anchored position is read just below and must be
    // the settled one.
    if (eng::UiSystem* ui = eng::UiSystem::Current()) ui->Layout();
    auto* holderRect = holder->gameObject().GetComponent<eng::RectTransform>();
    if (holderRect) {
        rect->anchorMin = holderRect->anchorMin;
        rect->anchorMax = holderRect->anchorMax;
        rect->anchoredPosition = holderRect->anchoredPosition + eng::Vec2{0.0f, labelYPos};
    }
    copy->SetActive(true);
    instancedLabels_.emplace_back(rect);
}
