#pragma once
// A module for tools and tests that play one level: every game scene's level manager creates the level
// with this resource key, whatever the level number says. Main thread only.
#include <string>
#include <utility>

#include "engine/assets/Assets.h"
#include "engine/scene/Engine.h"
#include "levels/StageManager.h"

namespace app {

class OneLevel final : public eng::EngineModule {
public:
    OneLevel(eng::Engine& engine, std::string key) : engine_(engine), key_(std::move(key)) {}
    void SceneLoaded(int) override {
        StageManager* m = StageManager::instance.get();
        if (!m) return;
        m->stageFactory = [this](const std::string&) {
            eng::Assets* assets = engine_.GetModule<eng::Assets>();
            return assets ? assets->Instantiate(key_) : nullptr;
        };
    }

private:
    eng::Engine& engine_;
    std::string key_;
};

}  // namespace app
