#pragma once
// Builds the engine the game runs in: every service module in frame order, the save store, the assets and the
// scene list from the project file.
#include <memory>

#include "app/AppOptions.h"
#include "engine/scene/Engine.h"

namespace app {

// The engine with all its modules. Headless runs get a simulated clock and, unless asked otherwise, silent
// audio. The scenes are those of assets/project.json; nothing is loaded yet.
std::unique_ptr<eng::Engine> CreateGameEngine(const AppOptions& options);

}  // namespace app
