/*
 * Binds the data names of StageManager, its two records and its OutType values to C++ members, so
 * that assets can set them by name.
 */
#include "levels/RegisterLevelsTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "levels/StageManager.h"

void RegisterLevelsTypes(eng::TypeRegistry& r) {
    r.Enum<StageManager::OutType>(
        {{"Mix", StageManager::OutType::Mix}, {"Repeat", StageManager::OutType::Repeat}});
    // The strings are keys of saved data, so the odd spelling of the exlude fields has to stay;
    // changing it here alone would part the code from data saved under these names.
    r.Record<StageManager::StageData>("StageData")
        .Field("eventsNumber", &StageManager::StageData::eventsNumber)
        .Field("exludeFromLoop", &StageManager::StageData::exludeFromLoop)
        .Field("exludeFromCount", &StageManager::StageData::exludeFromCount)
        .Field("exludeFromShuffle", &StageManager::StageData::exludeFromShuffle)
        .Field("path", &StageManager::StageData::path);
    r.Record<StageManager::StagesPackData>("StagesPackData")
        .Field("name", &StageManager::StagesPackData::name)
        .Field("stageData", &StageManager::StagesPackData::stageData);
    r.Component<StageManager>("StageManager")
        .Field("outType", &StageManager::outType)
        .Field("stagesPacks", &StageManager::stagesPacks)
        .Field("packList", &StageManager::packList);
}
