/*
 * Owns the game objects and carries components through Awake, OnEnable, Start, the per-frame
 * hooks, OnDisable and OnDestroy. Creation runs at once or waits for the outermost batch to close;
 * enabling puts a component in the hook lists and the start queue, which the frame phases walk.
 * Destroy marks and queues, and FlushDestroyed does the teardown and frees the memory. Hooks may
 * call back into these methods, so lists are nulled, swapped out or copied while loops depend on
 * them.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

World::World(Time& time, Engine* engine) : time_(time), engine_(engine), routines_(time) {}

World::~World() {
    // Tear down without running game hooks: the world is going away with everything in it.
    routines_.StopAll();
    for (auto& o : objects_) {
        for (auto& c : o->components_) c->ExpireLifetime();
        o->transform_.ExpireLifetime();
        o->ExpireLifetime();
    }
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* g = obj.get();
    g->sceneId_ = activeSceneId_;
    // The slot the object is about to take; DestroyObjectNow relies on it to remove the object
    // without a search.
    g->storageIndex_ = objects_.size();
    objects_.push_back(std::move(obj));
    if (parent) {
        g->transform_.parent_ = parent;
        parent->children_.push_back(&g->transform_);
    } else {
        roots_.push_back(g);
    }
    return g;
}

// ---- creation and activation ----

void World::OnAttached(Component& c) {
    if (batchDepth_ > 0) {
        pendingCreate_.emplace_back(&c);
        return;
    }
    Create(c);
    // Checked after Awake, which may have disabled or destroyed the component, or already enabled
    // it through SetEnabled.
    if (c.alive() && c.enabled_ && !c.live_ && c.owner_->activeInHierarchy() && !c.owner_->destroying_)
        Enable(c);
}

void World::CloseBatch() {
    if (--batchDepth_ > 0) return;
    // Creation hooks may create more objects: those open and close batches of their own.
    std::vector<WeakRef<Component>> created;
    created.swap(pendingCreate_);
    // Awake runs for the whole batch before the second loop enables anything, so an OnEnable
    // called from there finds the batch's other components awake. The weak references drop
    // components destroyed in between.
    for (auto& w : created)
        if (Component* c = w.get()) Create(*c);
    for (auto& w : created)
        if (Component* c = w.get())
            if (c->enabled_ && !c->live_ && !c->destroying_ && c->owner_->activeInHierarchy() &&
                !c->owner_->destroying_)
                Enable(*c);
}

void World::Create(Component& c) {
    if (c.awoken_) return;
    // Set before the hook, so a nested call cannot run Awake twice and SetEnabled already works
    // from inside it.
    c.awoken_ = true;
    c.Awake();
}

void World::Enable(Component& c) {
    c.live_ = true;
    for (int k = 0; k < 3; ++k) {
        const unsigned bit = 1u << k;
        // Bit k and list k stand for the same hook. The stored index lets Unlist find the entry
        // without a search.
        if (!(c.missingHooks_ & bit) && c.listIndex_[k] < 0) {
            c.listIndex_[k] = static_cast<int>(lists_[k].size());
            lists_[k].push_back(&c);
        }
    }
    if (!c.started_ && c.startIndex_ < 0) {
        c.startIndex_ = static_cast<int>(startQueue_.size());
        startQueue_.push_back(&c);
    }
    c.OnEnable();
}

// Leaves null in the slot instead of erasing it: RunHook may be walking the list, and the stored
// indices of the others must stay right. CompactList closes the gaps in the hook lists later.
void World::Unlist(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (c.listIndex_[k] >= 0) {
            lists_[k][static_cast<size_t>(c.listIndex_[k])] = nullptr;
            c.listIndex_[k] = -1;
            listDirty_[k] = true;
        }
    }
    if (c.startIndex_ >= 0) {
        startQueue_[static_cast<size_t>(c.startIndex_)] = nullptr;
        c.startIndex_ = -1;
    }
}

void World::Disable(Component& c) {
    c.live_ = false;
    Unlist(c);
    c.OnDisable();
}

void World::SetEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    if (!c.awoken_ || c.destroying_ || c.owner_->destroying_) return;
    if (enabled && !c.live_ && c.owner_->activeInHierarchy())
        Enable(c);
    else if (!enabled && c.live_)
        Disable(c);
}

void World::SetActive(GameObject& g, bool active) {
    if (g.activeSelf_ == active) return;
    // Under an inactive parent both values are false, so the flag changes and no hook runs.
    const bool was = g.activeInHierarchy();
    g.activeSelf_ = active;
    const bool now = g.activeInHierarchy();
    if (was != now) Propagate(g, now);
}

void World::Propagate(GameObject& g, bool nowActive) {
    if (!g.alive()) return;
    // Index loops: hooks may add components or children.
    for (size_t i = 0; i < g.components_.size(); ++i) {
        Component& c = *g.components_[i];
        if (nowActive) {
            if (c.awoken_ && c.enabled_ && !c.live_ && !c.destroying_ && !g.destroying_) Enable(c);
        } else {
            if (c.live_) Disable(c);
            routines_.StopAllOwnedBy(&c);
        }
        if (g.activeInHierarchy() != nowActive) return;  // a hook flipped it back; that call propagated
    }
    // Only children whose own flag is set change their state with their parent.
    const auto children = g.transform_.children_;
    // Walks a copy, since hooks may re-parent or destroy children. A destroyed one can still be
    // asked for alive() because deadObjects_ holds its memory until the flush.
    for (Transform* t : children)
        if (t->alive() && t->gameObject().activeSelf_) Propagate(t->gameObject(), nowActive);
}

void World::OnParentChanging(GameObject& g, Transform* newParent) {
    if (!g.transform_.parent_ && newParent) std::erase(roots_, &g);
}

void World::OnParentChanged(GameObject& g, bool wasActive) {
    if (!g.transform_.parent_) {
        if (std::find(roots_.begin(), roots_.end(), &g) == roots_.end()) {
            roots_.push_back(&g);
            // Id 0 marks an object kept across loads and stays; otherwise a child that becomes a
            // root joins the active scene.
            g.sceneId_ = g.sceneId_ == 0 ? 0 : activeSceneId_;
        }
    }
    const bool now = g.activeInHierarchy();
    if (now != wasActive) {
        // Propagate needs the object's own flag as the deciding one; it is set, or nothing changed.
        Propagate(g, now);
    }
}

int World::RootIndex(const GameObject& g) const {
    auto it = std::find(roots_.begin(), roots_.end(), &g);
    return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}

void World::SetRootIndex(GameObject& g, int index) {
    std::erase(roots_, &g);
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, &g);
}

// ---- frame phases ----

void World::RunPendingStarts() {
    while (!startQueue_.empty()) {
        std::vector<Component*> batch;
        batch.swap(startQueue_);
        // Cleared for the whole batch before the first Start: an old index would make Unlist null
        // a slot of the new queue.
        for (Component* c : batch)
            if (c) c->startIndex_ = -1;
        for (Component* c : batch) {
            // A component disabled since it was queued is skipped without setting started_, so
            // enabling it again queues it afresh. If it was queued twice, started_ stops the
            // second Start.
            if (!c || c->started_ || !c->live_ || c->destroying_ || c->owner_->destroying_) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// Walks by index because a hook may append to the list and reallocate it. A component disabled and
// enabled again during its own call gets a new slot past n, so this pass does not call it twice.
template <class Call>
void World::RunHook(HookList list, unsigned missingBit, Call call) {
    ++iterating_[list];
    auto& v = lists_[list];
    const size_t n = v.size();  // components enabled during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = v[i];
        if (!c || !c->started_ || c->destroying_ || c->owner_->destroying_) continue;
        call(*c);
        // With the bit set after the call, the component leaves this list, and Enable will not put
        // it back while the bit stays set. Its index is read anew because the hook may have moved
        // it.
        if ((c->missingHooks_ & missingBit) && c->listIndex_[list] >= 0) {
            v[static_cast<size_t>(c->listIndex_[list])] = nullptr;
            c->listIndex_[list] = -1;
            listDirty_[list] = true;
        }
    }
    --iterating_[list];
    CompactList(list);
}

void World::CompactList(HookList list) {
    // A nested pass leaves compaction to the outermost one, whose position would otherwise shift.
    // Order is kept: A, null, B becomes A, B, and B's index goes from 2 to 1.
    if (!listDirty_[list] || iterating_[list] > 0) return;
    auto& v = lists_[list];
    std::erase(v, nullptr);
    for (size_t i = 0; i < v.size(); ++i) v[i]->listIndex_[list] = static_cast<int>(i);
    listDirty_[list] = false;
}

void World::RunFixedUpdate() {
    RunHook(kFixedUpdate, Component::kFixedUpdateHook, [](Component& c) { c.FixedUpdate(); });
}
void World::RunUpdate() {
    RunHook(kUpdate, Component::kUpdateHook, [](Component& c) { c.Update(); });
}
void World::RunLateUpdate() {
    RunHook(kLateUpdate, Component::kLateUpdateHook, [](Component& c) { c.LateUpdate(); });
}

void World::BroadcastApplicationPause(bool paused) {
    for (auto* c : FindObjectsOfType<Component>())
        if (c->alive() && c->live_) c->OnApplicationPause(paused);
}

void World::BroadcastApplicationQuit() {
    for (auto* c : FindObjectsOfType<Component>())
        if (c->alive() && c->live_) c->OnApplicationQuit();
}

// ---- destruction ----

void World::Destroy(GameObject* g, float delay) {
    if (!g || !g->alive() || g->destroying_) return;
    if (delay > 0.0f) {
        // At time 10 a delay of 2.5 gives 12.5, and the first flush at or after that time destroys
        // the object if it still exists.
        delayedDestroy_.push_back({time_.time() + delay, WeakRef<GameObject>(g)});
        return;
    }
    // The subtree stops taking part in the frame now and goes at the end of it.
    std::vector<GameObject*> stack{g};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroying_ = true;
        for (auto& c : o->components_) routines_.StopAllOwnedBy(c.get());
        for (Transform* t : o->transform_.children_) stack.push_back(&t->gameObject());
    }
    destroyQueue_.emplace_back(g);
}

void World::Destroy(Component* c) {
    if (!c || !c->alive() || c->destroying_) return;
    c->destroying_ = true;
    routines_.StopAllOwnedBy(c);
    destroyComponentQueue_.emplace_back(c);
}

void World::DisableSubtree(GameObject& g) {
    for (size_t i = 0; i < g.components_.size(); ++i) {
        Component& c = *g.components_[i];
        if (c.live_) Disable(c);
    }
    const auto children = g.transform_.children_;
    for (Transform* t : children)
        if (t->alive()) DisableSubtree(t->gameObject());
}

// Works from the leaves up, while DisableSubtree goes from the top down. The lifetime ends after
// OnDestroy, so the component still counts as alive inside its hook.
void World::DestroySubtreeComponents(GameObject& g) {
    const auto children = g.transform_.children_;
    for (Transform* t : children)
        if (t->alive()) DestroySubtreeComponents(t->gameObject());
    for (size_t i = 0; i < g.components_.size(); ++i) {
        Component& c = *g.components_[i];
        if (!c.alive()) continue;
        c.destroying_ = true;
        Unlist(c);
        routines_.StopAllOwnedBy(&c);
        if (c.awoken_) c.OnDestroy();
        c.ExpireLifetime();
    }
}

// Unlike Destroy, it accepts objects already marked, because FlushDestroyed passes those in.
void World::DestroyImmediate(GameObject* g) {
    if (!g || !g->alive()) return;
    std::vector<GameObject*> stack{g};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroying_ = true;
        for (Transform* t : o->transform_.children_) stack.push_back(&t->gameObject());
    }
    DisableSubtree(*g);
    DestroySubtreeComponents(*g);
    DestroyObjectNow(*g);
}

void World::DestroyObjectNow(GameObject& g) {
    const auto children = g.transform_.children_;
    for (Transform* t : children)
        if (t->alive()) DestroyObjectNow(t->gameObject());
    if (!g.alive()) return;
    // Components added by the destroy hooks themselves go too, without hooks.
    for (auto& c : g.components_) c->ExpireLifetime();
    if (g.transform_.parent_)
        g.transform_.DetachFromParent();
    else
        std::erase(roots_, &g);
    g.transform_.ExpireLifetime();
    g.ExpireLifetime();
    // Fills the gap with the last object: with 5 objects, removing slot 1 moves the one from slot
    // 4 there and updates its index. If the removed object is itself last, its slot is already
    // empty and must not be read, hence the test.
    const size_t idx = g.storageIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
    if (idx + 1 != objects_.size()) {
        objects_[idx] = std::move(objects_.back());
        objects_[idx]->storageIndex_ = idx;
    }
    objects_.pop_back();
    // Kept until FlushDestroyed, because the call may come from a hook of this very object.
    deadObjects_.push_back(std::move(owned));
}

void World::DestroyImmediate(Component* c) {
    if (!c || !c->alive()) return;
    c->destroying_ = true;
    if (c->live_) Disable(*c);
    Unlist(*c);
    routines_.StopAllOwnedBy(c);
    if (c->awoken_) c->OnDestroy();
    c->ExpireLifetime();
    auto& v = c->owner_->components_;
    auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
    if (it != v.end()) {
        deadComponents_.push_back(std::move(*it));
        v.erase(it);
    }
}

void World::FlushDestroyed() {
    if (!delayedDestroy_.empty()) {
        const double now = time_.time();
        std::vector<Delayed> due;
        // Dead targets are dropped and future ones kept. Due ones go through Destroy without a
        // delay, so the loop below takes them in this same call.
        std::erase_if(delayedDestroy_, [&](Delayed& d) {
            if (!d.object) return true;
            if (d.at > now) return false;
            due.push_back(d);
            return true;
        });
        for (auto& d : due) Destroy(d.object.get());
    }
    // Destroy hooks may destroy more: drain until both queues are empty.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        std::vector<WeakRef<Component>> comps;
        comps.swap(destroyComponentQueue_);
        for (auto& w : comps) DestroyImmediate(w.get());
        std::vector<WeakRef<GameObject>> objs;
        objs.swap(destroyQueue_);
        for (auto& w : objs) DestroyImmediate(w.get());
    }
    // Raw pointers to the destroyed objects dangle from here on, so the flush must not run inside
    // a hook or a list pass.
    deadObjects_.clear();
    deadComponents_.clear();
}

void World::DontDestroyOnLoad(GameObject* g) {
    if (!g || !g->alive()) return;
    if (g->transform_.parent_) {
        log::Warning("DontDestroyOnLoad: '{}' is not a root object; moving it to the root", g->name());
        g->transform_.SetParent(nullptr, true);
    }
    g->sceneId_ = 0;
}

void World::DestroyScene(int sceneId) {
    // A copy, because destroying a root erases it from roots_.
    const auto roots = roots_;
    for (GameObject* r : roots)
        if (r->alive() && r->sceneId_ == sceneId) DestroyImmediate(r);
}

GameObject* World::Find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    // For "Player/Body" the part before the first slash picks a root and Transform::Find takes the
    // rest; when that fails, the next root of the same name is tried.
    if (slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        for (GameObject* r : roots_)
            if (r->name() == rootName && r->activeInHierarchy())
                if (Transform* t = r->transform_.Find(nameOrPath.substr(slash + 1)))
                    if (t->gameObject().activeInHierarchy()) return &t->gameObject();
        return nullptr;
    }
    std::vector<const GameObject*> stack;
    // Pushed in reverse so that the stack pops them in hierarchy order. Skipping an inactive
    // object also skips its children, which cannot be active in the hierarchy.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeInHierarchy() || g->destroying_) continue;
        if (g->name() == nameOrPath) return const_cast<GameObject*>(g);
        const auto& ch = g->transform_.children_;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    // The full list is gathered first, in hierarchy order, and then filtered by tag, active state
    // and destruction mark.
    for (Transform* t : [&] {
             std::vector<Transform*> all;
             std::vector<Transform*> stack;
             for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(&(*it)->transform_);
             while (!stack.empty()) {
                 Transform* x = stack.back();
                 stack.pop_back();
                 all.push_back(x);
                 for (auto it = x->children_.rbegin(); it != x->children_.rend(); ++it) stack.push_back(*it);
             }
             return all;
         }())
        if (t->gameObject().CompareTag(tag) && t->gameObject().activeInHierarchy() &&
            !t->gameObject().destroying_)
            out.push_back(&t->gameObject());
    return out;
}

}  // namespace eng
