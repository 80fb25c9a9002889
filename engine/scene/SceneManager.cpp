/*
 * Replaces the active scene with one from the builder. A request is stored as pending_, and
 * ProcessEndOfFrame prepares its job and then activates it: all steps in one call for LoadScene,
 * one step per call for LoadSceneAsync. Activation removes the old scene before building the new
 * one, then raises the events that announce it.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace eng {

namespace {
// Adapts a plain build function to the job interface; with nothing to prepare, the work happens in
// Instantiate.
class FunctionLoadJob final : public SceneLoadJob {
public:
    explicit FunctionLoadJob(std::function<void(World&)> f) : build_(std::move(f)) {}
    bool Step() override { return true; }
    float progress() const override { return 1.0f; }
    void Instantiate(World& w) override {
        if (build_) build_(w);
    }

private:
    std::function<void(World&)> build_;
};
}  // namespace

std::string FunctionSceneBuilder::sceneName(int i) const {
    return (i >= 0 && i < sceneCount()) ? scenes_[static_cast<size_t>(i)].name : std::string{};
}

std::unique_ptr<SceneLoadJob> FunctionSceneBuilder::BeginLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) return nullptr;
    return std::make_unique<FunctionLoadJob>(scenes_[static_cast<size_t>(buildIndex)].build);
}

std::string SceneManager::activeSceneName() const {
    return builder_ ? builder_->sceneName(activeBuildIndex_) : std::string{};
}

std::shared_ptr<AsyncOperation> SceneManager::Begin(int buildIndex, bool async) {
    // The job is made before pending_ is touched, so a bad index leaves an earlier request in
    // place.
    auto job = builder_ ? builder_->BeginLoad(buildIndex) : nullptr;
    if (!job) {
        log::Error("Scene {} is not in the build list ({} scenes); staying in the current scene", buildIndex,
                   sceneCount());
        return nullptr;
    }
    if (pending_)
        log::Warning("Scene {} requested while scene {} was still loading; the newer request wins",
                     buildIndex, pending_->buildIndex);
    pending_ = std::make_unique<Pending>();
    pending_->buildIndex = buildIndex;
    pending_->job = std::move(job);
    pending_->op = std::make_shared<AsyncOperation>();
    pending_->async = async;
    return pending_->op;
}

void SceneManager::LoadScene(int buildIndex) {
    Begin(buildIndex, false);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Begin(buildIndex, true);
}

void SceneManager::ProcessEndOfFrame() {
    if (!pending_) return;
    Pending& p = *pending_;
    if (!p.async) {
        while (!p.job->Step()) {
        }
        p.prepared = true;
    } else if (!p.prepared) {
        p.prepared = p.job->Step();
        // Preparing fills the first 0.9 of the progress, so a job at 0.5 shows 0.45; the rest
        // arrives with activation.
        p.op->progress_ = 0.9f * (p.prepared ? 1.0f : std::clamp(p.job->progress(), 0.0f, 1.0f));
        // A load is seen in at least one frame before activation, as a loading bar expects.
        return;
    }
    if (!p.op->allowSceneActivation) return;
    // Moving the request out first lets scene code or event handlers ask for another load during
    // Activate without destroying the request in use.
    std::unique_ptr<Pending> taken = std::move(pending_);
    Activate(*taken);
}

void SceneManager::Activate(Pending& p) {
    const int oldScene = world_.activeSceneId();
    sceneUnloading.Raise(oldScene);
    world_.DestroyScene(oldScene);
    // Destruction is otherwise deferred, so this flush comes before the new scene is built.
    world_.FlushDestroyed();
    const int newScene = ++nextSceneId_;
    world_.SetActiveSceneId(newScene);
    activeBuildIndex_ = p.buildIndex;
    {
        World::CreationBatch batch(world_);
        p.job->Instantiate(world_);
    }
    time_.MarkLevelLoaded();
    // Set before the events, so handlers already see a finished operation.
    p.op->progress_ = 1.0f;
    p.op->done_ = true;
    sceneLoaded.Raise(p.buildIndex);
    p.op->completed.Raise();
}

}  // namespace eng
