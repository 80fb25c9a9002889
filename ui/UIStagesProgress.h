#pragma once
// The stage path: a row of points for the levels of the current league, with the league's picture and the
// next one's.
//
// Leagues: `stagesInLeague[i]` levels in league i, the last entry repeating past the end. The data is checked
// when the component is created: an empty table or a size below 1 would make the league arithmetic loop
// forever, so such entries are replaced (one error line) by 1 and an empty table by {10}. Point pictures
// and league pictures are icon names. Animations run on real time. Main thread only.
#include <string>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/UIScreen.h"

class UIStagesProgress : public UIScreen {
public:
    std::vector<eng::WeakRef<eng::UiImage>> levelsPointsFill;
    std::vector<eng::AssetRef<eng::Template>> labels;
    eng::WeakRef<eng::Text> levelText;
    eng::WeakRef<eng::LayoutGroup> layout;
    bool hightlightCurrent = true;
    std::vector<int> stagesInLeague{5};
    std::string currentSprite = "star";
    std::string completeSprite = "check";
    eng::WeakRef<eng::UiImage> currentSkin;
    eng::WeakRef<eng::UiImage> nextSkin;
    std::vector<std::string> stageSkins;
    eng::WeakRef<eng::UiImage> currentLevelImage;

    int league() const { return league_; }
    int level() const { return level_; }
    int loops() const { return loops_; }
    const std::vector<int>& LevelNumbersInCurrentLeague() const { return levelNumbers_; }
    const std::vector<eng::WeakRef<eng::RectTransform>>& instancedLabels() const { return instancedLabels_; }

    // `currentLevel` = levels passed (the current stage is currentLevel + 1).
    void InitializeUI(int currentLevel, const std::string& labelText);
    void CalculateLeagues(int currentLevel);
    // The position (1-based) of stage `level` inside its league.
    int GetLevelInLeague(int level) const;
    void SetPointSize(int level, eng::Vec2 size);
    void ShowLabelAt(int labelID, int level, float labelYPos);
    void ProgressTo();

    // Replaces sizes below 1 by 1 and an empty table by {10} (one error line); true when the table was good.
    static bool ValidateLeagues(std::vector<int>& table);

    void Awake() override;

private:
    void Highlight(eng::UiImage* point, float duration, eng::Ease pulseEase, bool fromHalf);
    int SizeAt(size_t index) const;
    int league_ = 0;
    int level_ = 1;
    int loops_ = 0;
    std::vector<int> levelNumbers_;
    std::vector<eng::WeakRef<eng::RectTransform>> instancedLabels_;
};
