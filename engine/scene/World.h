#pragma once
// The world: every live game object, their component lifecycles and their routines.
//
// The frame (Engine::Tick runs it; this is the one place that lists it):
//   1. input            modules poll the platform and queue pointer/keyboard events
//   2. starts           Start of components enabled since the last pass
//   3. physics steps    while the accumulator holds a 0.02 s step (at most 8 a frame):
//                         starts, FixedUpdate, physics simulation, trigger/contact hooks,
//                         routines waiting for NextFixedStep
//   4. starts, Update
//   5. routines         NextFrame, WaitSeconds (game time), WaitSecondsRealtime, WaitUntil
//   6. animation        animators and other per-frame modules
//   7. LateUpdate
//   8. tweens
//   9. rendering        (skipped when nothing draws)
//  10. end of frame     routines waiting for EndOfFrame, then module end-of-frame work
//  11. destruction      objects and components destroyed during the frame go now
//  12. scene loading    an asynchronous load advances; a scene switch happens here
// Starts run before every physics step, so an object created during a frame (even inside a trigger hook)
// has started before the next step delivers trigger events to it.
//
// Creation: objects and components made inside a CreationBatch (templates, scenes) are created (Awake) all
// together when the outermost batch closes, in creation order, and then enabled (OnEnable) in the same order.
// Outside a batch AddComponent creates and enables at once.
//
// Destruction: Destroy marks the object, stops its routines and queues it; it is skipped by updates and
// physics from then on and goes at the end of the frame (OnDisable, OnDestroy, then its lifetime expires; the
// memory is released after the flush, so raw pointers held during the frame stay valid). Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/RoutineScheduler.h"

namespace eng {

class Time;
class Engine;

class World {
public:
    explicit World(Time& time, Engine* engine = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() const { return time_; }
    // The engine this world runs in (services and modules are found through it). Null in bare test worlds.
    Engine* engine() const { return engine_; }
    RoutineScheduler& routines() { return routines_; }

    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);

    // Opens a creation batch for its lifetime (nests).
    class CreationBatch {
    public:
        explicit CreationBatch(World& w) : w_(w) { ++w_.batchDepth_; }
        ~CreationBatch() { w_.CloseBatch(); }
        CreationBatch(const CreationBatch&) = delete;
        CreationBatch& operator=(const CreationBatch&) = delete;

    private:
        World& w_;
    };

    // Deferred destruction (end of frame, or after `delay` seconds of game time).
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component);
    // Destroys now: hooks run before this returns. The memory is still released at the end of the frame.
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    // Keeps a root object alive across scene loads.
    void DontDestroyOnLoad(GameObject* object);

    const std::vector<GameObject*>& roots() const { return roots_; }
    // The first active object with this name, or a slash path from a root ("Canvas/Start/Play").
    GameObject* Find(std::string_view nameOrPath) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots_)
            if (!r->destroying_)
                if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : roots_)
            if (!r->destroying_) r->CollectInChildren(out, includeInactive);
        return out;
    }
    // The same, into `out` (cleared first): a caller that keeps its buffer allocates nothing once it is big
    // enough.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (GameObject* r : roots_)
            if (!r->destroying_) r->CollectInChildren(out, includeInactive);
    }
    size_t objectCount() const { return objects_.size(); }

    // Frame phases, called by the engine's frame loop.
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void FlushDestroyed();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationQuit();

    // Scenes: new objects join the active scene; DestroyScene removes every root of one scene.
    int activeSceneId() const { return activeSceneId_; }
    void SetActiveSceneId(int id) { activeSceneId_ = id; }
    void DestroyScene(int sceneId);

    // Used by GameObject, Component and Transform.
    void SetActive(GameObject& object, bool active);
    void SetEnabled(Component& component, bool enabled);
    void OnAttached(Component& component);
    void OnParentChanging(GameObject& object, Transform* newParent);
    void OnParentChanged(GameObject& object, bool wasActiveInHierarchy);
    int RootIndex(const GameObject& object) const;
    void SetRootIndex(GameObject& object, int index);

private:
    enum HookList { kUpdate = 0, kLateUpdate = 1, kFixedUpdate = 2 };

    void CloseBatch();
    void Create(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void Propagate(GameObject& g, bool nowActive);
    void Unlist(Component& c);
    template <class Call>
    void RunHook(HookList list, unsigned missingBit, Call call);
    void CompactList(HookList list);
    void DestroyObjectNow(GameObject& g);
    void DisableSubtree(GameObject& g);
    void DestroySubtreeComponents(GameObject& g);

    Time& time_;
    Engine* engine_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;

    int batchDepth_ = 0;
    std::vector<WeakRef<Component>> pendingCreate_;

    std::vector<Component*> lists_[3];
    bool listDirty_[3] = {false, false, false};
    int iterating_[3] = {0, 0, 0};
    std::vector<Component*> startQueue_;

    std::vector<WeakRef<GameObject>> destroyQueue_;
    std::vector<WeakRef<Component>> destroyComponentQueue_;
    struct Delayed {
        double at;
        WeakRef<GameObject> object;
    };
    std::vector<Delayed> delayedDestroy_;
    int activeSceneId_ = 1;
};

}  // namespace eng
