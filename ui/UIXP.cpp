// The bar is driven by `value_` (the experience inside the current rank) rather than by the slider, so the
// bar works without a slider and an amount that crosses a threshold inside one frame carries its rest into
// the next rank instead of losing it. Each frame adds at most what is left, so the total that flows in is
// exactly the amount given.
#include "ui/UIXP.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/Haptics.h"
#include "engine/scene/Engine.h"
#include "engine/scene/World.h"

namespace {

std::string Whole(float v) {
    return std::to_string(static_cast<long long>(std::lround(v)));
}

void Pulse(void (eng::Haptics::*pulse)()) {
    if (eng::Haptics* h = eng::Haptics::Current()) (h->*pulse)();
}

}  // namespace

float UIXP::RankThreshold(int rank) {
    return std::clamp(300.0f * static_cast<float>(rank) + 500.0f, 0.0f, 5000.0f);
}

void UIXP::UpdateTexts() {
    if (eng::Text* t = currentLevelText.get()) t->text = std::to_string(currentRank);
    if (eng::Text* t = nextLevelText.get()) t->text = std::to_string(currentRank + 1);
    if (eng::Text* t = rankXPText.get()) t->text = Whole(value_) + "/" + Whole(RankThreshold(currentRank));
    if (eng::Slider* s = slider.get()) {
        s->maxValue = RankThreshold(currentRank);
        s->SetValue(value_, false);
    }
}

void UIXP::Initialize(float myXP, int myRank) {
    currentRank = std::max(0, myRank);
    value_ = std::max(0.0f, myXP);
    UpdateTexts();
}

void UIXP::SetXP(float XP, float delay) {
    if (XP <= 0.0f) return;
    StartRoutine(LevelUpRoutine(XP, delay));
}

eng::Routine UIXP::LevelUpRoutine(float addXP, float delay) {
    if (delay > 0.0f) co_await eng::WaitSeconds(delay);
    const float speed = addXP / kFlowTime;
    float hapticTimer = 0.0f;
    while (addXP > 0.0f) {
        co_await eng::NextFrame();
        const float dt = world().engine()->time().deltaTime();
        const float step = std::min(addXP, dt * speed);
        addXP -= step;
        value_ += step;
        hapticTimer += dt;
        if (hapticTimer > 0.1f) {
            Pulse(&eng::Haptics::Light);
            hapticTimer = 0.0f;
        }
        // Past a threshold the bar starts the next rank with the rest.
        while (std::round(value_) >= RankThreshold(currentRank)) {
            value_ = std::max(0.0f, value_ - RankThreshold(currentRank));
            ++currentRank;
            Pulse(&eng::Haptics::Medium);
        }
        UpdateTexts();
    }
    onLevelUP.Raise(currentRank, value_);
    UpdateTexts();
}
