#pragma once
// Scenes built from templates, by the build list of the project file.
//
// The project file (key "project", assets/project.json) lists the scenes by build index and names the layers:
//   {"scenes": ["scenes/start", "scenes/game"], "layers": {"8": "Player", ...}, "tags": ["Enemy", ...]}
// Constructing the builder reads it and applies the layer names to eng::Layers (do this before loading
// templates that name layers). A scene is one template: loading it instantiates that template as a root of
// the new scene. The asynchronous job reads the scene file and every template it places, one file per Step(),
// then compiles them, one per Step(), so a loading bar moves while the files come in; Instantiate() then
// creates the scene in template order (its first object is created first).
//
// Lifetime: the builder and its jobs use the Assets service given to them, which must outlive them (both are
// normally owned by the same engine). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"

namespace eng {

class Assets;

class TemplateSceneBuilder final : public SceneBuilder {
public:
    explicit TemplateSceneBuilder(Assets& assets, const std::string& projectKey = "project");

    // False when the project file was missing or unusable (the build list is then empty).
    bool ok() const { return ok_; }
    int sceneCount() const override { return static_cast<int>(scenes_.size()); }
    // The last part of the scene's key ("scenes/game" is "game"); empty for an index outside the list.
    std::string sceneName(int buildIndex) const override;
    const std::string& sceneKey(int buildIndex) const;
    const std::vector<std::string>& tags() const { return tags_; }
    std::unique_ptr<SceneLoadJob> BeginLoad(int buildIndex) override;

private:
    Assets& assets_;
    std::vector<std::string> scenes_;
    std::vector<std::string> tags_;
    bool ok_ = false;
};

}  // namespace eng
