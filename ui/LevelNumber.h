#pragma once
// The level number the player reads on every screen that shows one (the start screen, the head-up display,
// the pause menu, the win, fail and revive screens): the level number being played, StageManager's
// currentStageID. It goes up by one with every level won or skipped, bonus and tutorial levels included, and
// never repeats in the loop, so the head-up display and the results of one level always agree.
//
// The level manager's counted number (currentStageNumber) leaves uncounted stages out and walks the pack list
// in its unshuffled order: in the loop two levels in a row could read alike, and after an uncounted level it
// falls behind the number the head-up display showed. It stays the level manager's figure (the levels plan
// prints it) and is shown nowhere. Main thread only.
#include <string>

#include "levels/StageManager.h"

namespace level_number {

// 1 without a level manager in the scene.
inline int Shown() {
    StageManager* stages = StageManager::instance.get();
    return stages ? stages->currentStageID : 1;
}

// "LEVEL " and the shown number.
inline std::string Title() {
    return "LEVEL " + std::to_string(Shown());
}

}  // namespace level_number
