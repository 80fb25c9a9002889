#pragma once
// The holder of the per-level difficulty tuning. The Difficulty asset has no fields yet and nothing reads it:
// it is the place where difficulty values will go, reached through DifficultyManager::instance.
#include "core/Singleton.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"

class Difficulty : public eng::DataAsset {};

class DifficultyManager : public Core::Singleton<DifficultyManager> {
public:
    eng::AssetRef<Difficulty> difficultySettings;
};
