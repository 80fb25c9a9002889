/*
 * Keeps inactive copies of templates in one queue per key and lends them out. Awake and an empty
 * CreateFast both grow a pool through AddToPool, which starts the Fill routine; Fill calls
 * CreateCopy for each copy and appends it to the pool's list. CreateFast takes from the front of
 * that list and DisableFast appends to its back, so the copy that has been idle longest is reused
 * first. A copy that is out is in no list.
 */
#include "core/PoolManager.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

void PoolManager::Awake() {
    Singleton::Awake();
    for (auto& [key, pool] : pools) {
        AddToPool(key, pool.instantlyFilledCount, false);
        // With poolSize 10 and instantlyFilledCount 4, 4 copies come first and 6 follow in
        // batches. If the instant count is the larger, the difference is negative and AddToPool
        // ignores it.
        AddToPool(key, pool.poolSize - pool.instantlyFilledCount, true);
    }
}

void PoolManager::AddToPool(const std::string& poolKey, int count, bool useDelay) {
    if (!pools.contains(poolKey)) return;
    if (count <= 0) return;
    StartRoutine(Fill(poolKey, count, useDelay));
}

bool PoolManager::CreateCopy(PoolsSettings& pool, const std::string& poolKey) {
    const eng::Template* prefab = pool.PoolPrefab.get();
    if (!prefab) {
        eng::log::Error("PoolManager: pool \"{}\" has no usable template (\"{}\"); no copy is made", poolKey,
                        pool.PoolPrefab.key());
        return false;
    }
    eng::GameObject* copy = prefab->Instantiate(world(), &transform());
    if (!copy) return false;
    copy->SetActive(false);
    pool.poolInstances.push_back({eng::WeakRef<eng::GameObject>(copy)});
    return true;
}

// The key is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first wait.
eng::Routine PoolManager::Fill(std::string poolKey, int count, bool useDelay) {
    int batch = 0;
    for (int i = 0; i < count; ++i) {
        // Looked up anew for each copy, since the pool may have left the map during a wait.
        auto it = pools.find(poolKey);
        if (it == pools.end()) co_return;
        ++batch;
        // A template that cannot be made would fail on every copy: one error is enough.
        if (!CreateCopy(it->second, poolKey)) co_return;
        const PoolsSettings& pool = it->second;
        // For 6 copies, fillCountToDelay 2 and fillDelay 0.5, pairs are made at 0, 0.5 and 1 s. A
        // fillCountToDelay of 0 or less acts like 1.
        if (useDelay && pool.fillDelay > 0.0f && batch >= pool.fillCountToDelay) {
            batch = 0;
            co_await eng::WaitSeconds(pool.fillDelay);
        }
    }
}

eng::GameObject* PoolManager::CreateFast(const std::string& poolKey, const eng::Vec3& position,
                                         const eng::Quat& rotation, bool disabled) {
    auto it = pools.find(poolKey);
    if (it == pools.end()) return nullptr;
    PoolsSettings& pool = it->second;
    // Copies destroyed by someone else are not handed out.
    std::erase_if(pool.poolInstances, [](const PoolableInstance& p) { return !p.instance; });
    if (pool.poolInstances.empty()) {
        if (!pool.autoResize) {
            eng::log::Warning("Pool is empty. Enable Auto resize to auto fill pool");
            return nullptr;
        }
        eng::log::Warning("{} reached max, auto resize is running", poolKey);
        AddToPool(poolKey, pool.autoResizeCount, true);
        // Still empty when autoResizeCount is 0 or less or the template cannot be made.
        if (pool.poolInstances.empty()) return nullptr;
    }
    eng::GameObject* copy = pool.poolInstances.front().instance.get();
    pool.poolInstances.erase(pool.poolInstances.begin());
    copy->transform().SetParent(nullptr, true);
    copy->transform().SetPositionAndRotation(position, rotation);
    // Activated last, so the copy is already in place when it wakes.
    if (!disabled) copy->SetActive(true);
    return copy;
}

void PoolManager::DisableFast(const std::string& poolKey, eng::GameObject* object) {
    if (!object || !object->alive()) return;
    object->SetActive(false);
    object->transform().SetParent(&transform(), true);
    auto it = pools.find(poolKey);
    if (it != pools.end()) it->second.poolInstances.push_back({eng::WeakRef<eng::GameObject>(object)});
}

int PoolManager::IdleCount(const std::string& poolKey) const {
    auto it = pools.find(poolKey);
    if (it == pools.end()) return 0;
    int n = 0;
    // Dead references stay listed until the next CreateFast on this pool, so the list's size could
    // be too high.
    for (const PoolableInstance& p : it->second.poolInstances)
        if (p.instance) ++n;
    return n;
}
