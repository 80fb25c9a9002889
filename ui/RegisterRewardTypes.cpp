/*
 * Gives the registry the text names by which template data sets up three reward screens. Each
 * Field call pairs a key with a member pointer: removing the member stops the compile, while
 * changing the key still compiles and only data that uses the old key notices. RegisterScreenTypes
 * calls this first.
 */
#include "ui/RegisterRewardTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "ui/ScreenRegistration.h"
#include "ui/UIFortuneWheel.h"
#include "ui/UILottery.h"
#include "ui/UIRoulette.h"

void RegisterRewardTypes(eng::TypeRegistry& r) {
    RegisterScreen<UILottery>(r, "UILottery")
        .Field("ballsCount", &UILottery::ballsCount)
        .Field("drumRadius", &UILottery::drumRadius)
        .Field("drumDepth", &UILottery::drumDepth)
        .Field("ballRadius", &UILottery::ballRadius)
        .Field("drumPosition", &UILottery::drumPosition)
        .Field("pixelsPerMetre", &UILottery::pixelsPerMetre);
    // The registered name leaves out the outer class, so data says `WheelTreasure` alone.
    r.Record<UIFortuneWheel::WheelTreasure>("WheelTreasure")
        .Field("treasureName", &UIFortuneWheel::WheelTreasure::treasureName)
        .Field("chance", &UIFortuneWheel::WheelTreasure::chance)
        .Field("angle", &UIFortuneWheel::WheelTreasure::angle)
        .Field("icon", &UIFortuneWheel::WheelTreasure::icon)
        .Field("count", &UIFortuneWheel::WheelTreasure::count);
    RegisterScreen<UIFortuneWheel>(r, "UIFortuneWheel")
        .Field("treasures", &UIFortuneWheel::treasures)
        .Field("spinsCount", &UIFortuneWheel::spinsCount)
        .Field("spinDuration", &UIFortuneWheel::spinDuration)
        .Field("banned", &UIFortuneWheel::banned)
        .Field("pegAngles", &UIFortuneWheel::pegAngles);
    // The exclusion list has the key `bannedTreasures` here but `banned` on the wheel, so data
    // cannot be copied across unchanged.
    RegisterScreen<UIRoulette>(r, "UIRoulette")
        .Field("treasures", &UIRoulette::treasures)
        .Field("bannedTreasures", &UIRoulette::bannedTreasures)
        .Field("spinTime", &UIRoulette::spinTime)
        .Field("spinElements", &UIRoulette::spinElements);
}
