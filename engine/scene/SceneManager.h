#pragma once
// Scenes by build index, loaded at once or asynchronously, and reloaded.
//
// A scene is what a SceneBuilder makes of a build index (the asset loader builds scenes from templates;
// tests build them in code). Loading a scene replaces the active one at the end of the frame: every object of
// the old scene is destroyed (persistent objects stay), then the new scene's objects are created in one
// creation batch. An asynchronous load prepares the scene over several frames, its progress going from 0 to
// 0.9; it then waits at 0.9 while allowSceneActivation is false, and activation takes progress to 1.
// Class-wide (static) values are untouched by loads. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace eng {

class World;
class Time;

// The preparation and creation of one scene.
class SceneLoadJob {
public:
    virtual ~SceneLoadJob() = default;
    // Does a slice of the preparation; true once everything is prepared.
    virtual bool Step() = 0;
    // Preparation done so far, 0 to 1.
    virtual float progress() const = 0;
    // Creates the scene's objects (inside a creation batch opened by the caller).
    virtual void Instantiate(World& world) = 0;
};

class SceneBuilder {
public:
    virtual ~SceneBuilder() = default;
    virtual int sceneCount() const = 0;
    virtual std::string sceneName(int buildIndex) const = 0;
    // Null when the index names no scene.
    virtual std::unique_ptr<SceneLoadJob> BeginLoad(int buildIndex) = 0;
};

// Scenes made by functions: a test's or a tool's scenes.
class FunctionSceneBuilder final : public SceneBuilder {
public:
    void Add(std::string name, std::function<void(World&)> build) {
        scenes_.push_back({std::move(name), std::move(build)});
    }
    int sceneCount() const override { return static_cast<int>(scenes_.size()); }
    std::string sceneName(int i) const override;
    std::unique_ptr<SceneLoadJob> BeginLoad(int buildIndex) override;

private:
    struct Entry {
        std::string name;
        std::function<void(World&)> build;
    };
    std::vector<Entry> scenes_;
};

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // While false, a prepared scene waits at progress 0.9.
    bool allowSceneActivation = true;
    Event<> completed;

private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
};

class SceneManager {
public:
    SceneManager(World& world, Time& time) : world_(world), time_(time) {}

    void SetBuilder(std::shared_ptr<SceneBuilder> builder) { builder_ = std::move(builder); }
    SceneBuilder* builder() const { return builder_.get(); }

    // Replaces the active scene at the end of this frame. An index that names no scene is an error in the
    // log and changes nothing.
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    void ReloadActiveScene() { LoadScene(activeBuildIndex_); }

    int activeBuildIndex() const { return activeBuildIndex_; }
    std::string activeSceneName() const;
    int sceneCount() const { return builder_ ? builder_->sceneCount() : 0; }

    // Raised before the old scene's objects are destroyed (scene id), and after the new scene is created
    // (build index).
    Event<int> sceneUnloading;
    Event<int> sceneLoaded;

    // Called by the frame loop at the very end of a frame.
    void ProcessEndOfFrame();

private:
    struct Pending {
        int buildIndex = -1;
        std::unique_ptr<SceneLoadJob> job;
        std::shared_ptr<AsyncOperation> op;
        bool async = false;
        bool prepared = false;
    };
    void Activate(Pending& p);
    std::shared_ptr<AsyncOperation> Begin(int buildIndex, bool async);

    World& world_;
    Time& time_;
    std::shared_ptr<SceneBuilder> builder_;
    std::unique_ptr<Pending> pending_;
    int activeBuildIndex_ = -1;
    int nextSceneId_ = 1;
};

}  // namespace eng
