#pragma once
// The holder of the per-level difficulty tuning. The Difficulty asset has no fields yet and nothing reads it:
// it is the place where difficulty values will go, reached through DifficultyManager::instance.
#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"
#include "engine/scene/Component.h"

class Difficulty : public eng::DataAsset {};

class DifficultyManager : public eng::Component {
public:
    static DifficultyManager* instance;

    eng::AssetRef<Difficulty> difficultySettings;

    void Awake() override;
    void OnDestroy() override;
    ~DifficultyManager() override;  // a world torn down without hooks still leaves no dangling instance
};
