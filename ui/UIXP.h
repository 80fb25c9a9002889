#pragma once
// The experience bar: an experience total against a rank threshold (300 × rank + 500, at most 5000) that
// flows in over 1.2 s of game time and carries over into the next ranks. Main thread only.
#include <functional>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class UIXP : public eng::Component {
public:
    struct RanksData {
        float RankXP = 0.0f;
        float RankXPBonus = 0.0f;
    };

    int currentRank = 0;
    // The new rank and the bar's value, once an amount has flowed in.
    eng::Event<int, float> onLevelUP;
    eng::WeakRef<eng::Slider> slider;
    eng::WeakRef<eng::Text> currentLevelText;
    eng::WeakRef<eng::Text> nextLevelText;
    eng::WeakRef<eng::Text> rankXPText;

    // How long an amount takes to flow in, seconds of game time.
    static constexpr float kFlowTime = 1.2f;

    static float RankThreshold(int rank);
    // The experience inside the current rank (what the bar shows).
    float value() const { return value_; }

    void Initialize(float myXP, int myRank);
    void SetXP(float XP, float delay);

private:
    eng::Routine LevelUpRoutine(float addXP, float delay);
    void UpdateTexts();
    float value_ = 0.0f;
};
