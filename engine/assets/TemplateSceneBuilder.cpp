/*
 * Reads a project's JSON for its scene keys, layer names and tags, and turns a build index into a
 * job that loads one scene in small steps. The constructor fills the lists once, and later calls
 * only look things up in them. A job first reads the scene file and whatever it places, growing
 * its own work list, then compiles those files in reverse. Step() must be called until it returns
 * true before Instantiate(), because the scene's own template is compiled last.
 */
#include "engine/assets/TemplateSceneBuilder.h"

#include <algorithm>
#include <charconv>

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

namespace eng {

namespace {

// The template keys a file places, in the order they appear (without loading them).
void CollectPlacements(const Json& node, std::vector<std::string>& out) {
    // Nodes that are not objects add nothing. A node's own key goes in before those of its
    // children, and repeats are kept because Step() filters them.
    if (!node.is_object()) return;
    if (auto t = node.find("template"); t != node.end() && t->is_string())
        out.push_back(t->get<std::string>());
    if (auto c = node.find("children"); c != node.end() && c->is_array())
        for (const Json& child : *c) CollectPlacements(child, out);
}

class TemplateSceneJob final : public SceneLoadJob {
public:
    TemplateSceneJob(Assets& assets, std::string key) : assets_(assets) { toRead_.push_back(std::move(key)); }

    bool Step() override {
        if (!toRead_.empty()) {
            // Reading phase: one file, and the files it places join the list.
            const std::string key = toRead_.front();
            // The key above is a copy because this erase shifts or destroys the element a
            // reference would point to.
            toRead_.erase(toRead_.begin());
            if (auto json = assets_.Load<JsonAsset>(key)) {
                files_.push_back(json);
                std::vector<std::string> placed;
                CollectPlacements(json->value, placed);
                for (auto& p : placed)
                    if (std::find(seen_.begin(), seen_.end(), p) == seen_.end()) {
                        // Marked when queued, not when read, so a template placed by two files is
                        // read once even while it still waits in the list.
                        seen_.push_back(p);
                        toRead_.push_back(p);
                    }
            }
            ++done_;
            return false;
        }
        if (compileNext_ < files_.size()) {
            // Compiling phase, placed templates first (deepest last read, first compiled) so each compile
            // finds its placements ready.
            const size_t i = files_.size() - 1 - compileNext_++;
            // With three files read, the indexes run 2, 1, 0. Index 0 is the scene itself, since
            // nothing else can be queued until it has been read.
            auto t = assets_.Load<Template>(files_[i]->key);
            if (i == 0) scene_ = t;
            if (t) templates_.push_back(std::move(t));
            ++done_;
            return compileNext_ == files_.size();
        }
        // Reached when no file could be read: the job ends at once and scene_ stays null.
        return true;
    }

    float progress() const override {
        // Each file counts twice, once read and once compiled. A scene placing two templates
        // stands at 1/6 after its first step, as the total grows with each discovery.
        const size_t total = 2 * (files_.size() + toRead_.size());
        return total == 0 ? 1.0f : static_cast<float>(done_) / static_cast<float>(total);
    }

    void Instantiate(World& world) override {
        if (!scene_) {
            log::Error("Assets: the scene template could not be loaded; the scene stays empty");
            return;
        }
        scene_->Instantiate(world);
    }

private:
    Assets& assets_;
    std::vector<std::string> toRead_;
    std::vector<std::string> seen_;
    std::vector<std::shared_ptr<const JsonAsset>> files_;
    std::vector<std::shared_ptr<const Template>> templates_;  // held until the scene is created
    std::shared_ptr<const Template> scene_;
    size_t compileNext_ = 0;
    size_t done_ = 0;
};

}  // namespace

TemplateSceneBuilder::TemplateSceneBuilder(Assets& assets, const std::string& projectKey) : assets_(assets) {
    auto project = assets_.Load<JsonAsset>(projectKey);
    if (!project) return;
    const Json& j = project->value;
    const std::string file = projectKey + ".json";
    if (!j.is_object()) {
        log::Error("Assets: {}: the project file is not an object; no scenes are listed", file);
        return;
    }
    // Set before the lists are read, so a malformed list or entry below is logged without making
    // the project unusable.
    ok_ = true;
    if (auto s = j.find("scenes"); s != j.end()) {
        if (!s->is_array()) {
            log::Error("Assets: {}: /scenes: expected a list of scene keys; no scenes are listed", file);
        } else {
            for (size_t i = 0; i < s->size(); ++i) {
                // A skipped entry leaves no gap: in ["a", 5, "b"], "b" gets build index 1.
                if ((*s)[i].is_string())
                    scenes_.push_back((*s)[i].get<std::string>());
                else
                    log::Error("Assets: {}: /scenes/{}: expected a scene key; the entry is skipped", file, i);
            }
        }
    }
    if (auto l = j.find("layers"); l != j.end() && l->is_object()) {
        for (auto it = l->begin(); it != l->end(); ++it) {
            int layer = -1;
            const std::string& k = it.key();
            auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), layer);
            // The end check refuses keys such as "8x", where parsing stops early with a valid 8.
            // The string test must come before get, which throws on other types.
            if (ec != std::errc() || end != k.data() + k.size() || !it.value().is_string() ||
                !Layers::SetName(layer, it.value().get<std::string>()))
                log::Error(
                    "Assets: {}: /layers/{}: expected a layer number 0-31 and a name; the entry is skipped",
                    file, k);
        }
    }
    if (auto t = j.find("tags"); t != j.end() && t->is_array())
        for (const Json& tag : *t)
            if (tag.is_string()) tags_.push_back(tag.get<std::string>());
}

std::string TemplateSceneBuilder::sceneName(int buildIndex) const {
    const std::string& key = sceneKey(buildIndex);
    const auto slash = key.find_last_of('/');
    // A key without a slash is its own name, which also covers the empty key of an invalid index.
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

const std::string& TemplateSceneBuilder::sceneKey(int buildIndex) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return buildIndex >= 0 && buildIndex < sceneCount() ? scenes_[static_cast<size_t>(buildIndex)] : kNone;
}

std::unique_ptr<SceneLoadJob> TemplateSceneBuilder::BeginLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) return nullptr;
    // The job takes its own copy of the key, so it needs only the Assets service afterwards, not
    // this builder.
    return std::make_unique<TemplateSceneJob>(assets_, sceneKey(buildIndex));
}

}  // namespace eng
