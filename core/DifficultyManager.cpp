/*
 * Publishes the latest awakened holder through a static pointer, which is cleared only by the
 * holder it points to.
 */
#include "core/DifficultyManager.h"

DifficultyManager* DifficultyManager::instance = nullptr;

void DifficultyManager::Awake() {
    instance = this;
}

void DifficultyManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

DifficultyManager::~DifficultyManager() {
    if (instance == this) instance = nullptr;
}
