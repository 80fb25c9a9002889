#pragma once
// The asset service: data files loaded by resource key from the assets folder, parsed once and shared.
//
// A key is a slash path under the assets root without the extension: "levels/level_01" is
// <root>/levels/level_01.json (JSON with comments allowed). Keys that could leave the root ("..", absolute
// paths, backslashes, or a symlink pointing outside) are refused. Three kinds of asset come from a file:
//   - JsonAsset: the parsed JSON itself;
//   - Template: a tree of objects with components, compiled once for fast instantiation (Template.h);
//   - data assets: classes derived from DataAsset registered with TypeRegistry::Asset<T>() (the file's
//     members are the fields; an optional "type" names the registered type, an optional "name" the asset).
// Loaded assets are cached per key and kind until UnloadUnused() finds that nobody else holds them. A file
// that is missing or broken gives null and one error line naming the file; a bad value inside a file gives
// one error line naming the file and the JSON path, and the rest of the file still loads.
//
// Lifetime: the service is an engine module (engine.AddModule<eng::Assets>(root)); the most recently
// constructed live one is Assets::Current(). Assets handed out stay valid as long as they are held, even
// after the service is gone. Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/scene/Engine.h"

namespace eng {

class Template;
class TypeRegistry;
class ParseContext;
class GameObject;
class Transform;
class World;

// A file's JSON as it was parsed.
struct JsonAsset {
    std::string key;
    nlohmann::json value;
};

class Assets final : public EngineModule {
public:
    explicit Assets(std::filesystem::path root = SLOWSHOT_ASSETS_DIR);
    Assets(std::filesystem::path root, TypeRegistry& registry);
    ~Assets() override;
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    // The most recently constructed service that is still alive (null when none).
    static Assets* TryCurrent();
    static Assets& Current();

    const std::filesystem::path& root() const { return root_; }
    TypeRegistry& registry() const { return *registry_; }

    // The asset at `key`, shared with every other holder; null (and one error line) when it cannot be loaded.
    template <class T>
    std::shared_ptr<const T> Load(const std::string& key) {
        if constexpr (std::is_same_v<T, Template>) {
            return LoadTemplate(key);
        } else if constexpr (std::is_same_v<T, JsonAsset>) {
            return LoadJson(key);
        } else {
            static_assert(std::is_base_of_v<DataAsset, T>,
                          "Load<T> loads JsonAsset, Template or a DataAsset");
            auto asset = LoadData(key, typeid(T));
            auto typed = std::dynamic_pointer_cast<const T>(asset);
            if (asset && !typed) ReportWrongType(key);
            return typed;
        }
    }

    // The first loaded data asset of type T (the game's "the settings asset" lookup), or null.
    template <class T>
    std::shared_ptr<const T> FindLoaded() const {
        for (auto& [key, asset] : data_)
            if (auto t = std::dynamic_pointer_cast<const T>(asset)) return t;
        return nullptr;
    }

    // Whether `key` is a valid key naming an existing file (no log line either way).
    bool Has(const std::string& key) const;
    // The file of a key, or nothing (with one error line) when the key is refused.
    std::optional<std::filesystem::path> Resolve(const std::string& key) const;
    // The keys of the files under `folder` ("" for all), sorted; with `recursive`, also in subfolders.
    std::vector<std::string> List(const std::string& folder, bool recursive = false) const;

    // Drops every cached asset nobody else holds (repeating until none is left, since assets hold others);
    // returns how many were dropped.
    size_t UnloadUnused();
    size_t loadedCount() const { return json_.size() + templates_.size() + data_.size(); }
    bool IsLoaded(const std::string& key) const;

    // Creates an instance of the template at `key` in the current engine's world (or the world of
    // `parent`), inside one creation batch. With a position or rotation, the root is placed there in world
    // space. Null (and an error line) when the template cannot be loaded.
    GameObject* Instantiate(const std::string& key, Transform* parent = nullptr,
                            const std::optional<Vec3>& position = {},
                            const std::optional<Quat>& rotation = {});
    GameObject* Instantiate(const Template& tpl, Transform* parent = nullptr,
                            const std::optional<Vec3>& position = {},
                            const std::optional<Quat>& rotation = {});

    // Reads the template at `key` and every template it places afresh and returns every problem found
    // ("<file>: <json path>: <problem>"; empty when clean). Nothing is logged, no object is created and the
    // template cache is left as it was (data assets that fields refer to are loaded as usual).
    std::vector<std::string> Validate(const std::string& key);

    // ---- used by the template compiler ----
    // Whether the template at `key` is being compiled right now (a reference back to it is a cycle).
    bool IsCompiling(const std::string& key) const;
    bool IsCompilingAny() const { return !compiling_.empty(); }
    // Loads the template at `key` once no template is being compiled any more (a reference from a template).
    void PreloadTemplateLater(const std::string& key);
    // The nested template at `key` for a placement at `path` of the file `ctx` is reading; on a cycle or a
    // missing or broken file, one error on `ctx` and null.
    std::shared_ptr<const Template> LoadNested(const std::string& key, ParseContext& ctx,
                                               const std::string& path);

private:
    std::shared_ptr<const JsonAsset> LoadJson(const std::string& key);
    std::shared_ptr<const Template> LoadTemplate(const std::string& key);
    std::shared_ptr<const DataAsset> LoadData(const std::string& key, std::type_index type);
    void ReportWrongType(const std::string& key) const;
    // Reads and parses a file; on failure, nothing and the reason in `why` (the caller reports it).
    std::shared_ptr<const JsonAsset> ReadJson(const std::string& key, std::string& why);
    std::shared_ptr<const Template> Compile(const std::string& key, std::string& why, bool logErrors,
                                            std::vector<std::string>* errors);
    void RunPreloads();
    std::optional<std::filesystem::path> ResolveQuiet(const std::string& key, std::string& why) const;

    std::filesystem::path root_;
    std::filesystem::path canonicalRoot_;
    TypeRegistry* registry_;
    Assets* previous_ = nullptr;
    std::map<std::string, std::shared_ptr<const JsonAsset>> json_;
    std::map<std::string, std::shared_ptr<const Template>> templates_;
    std::map<std::string, std::shared_ptr<const DataAsset>> data_;
    std::vector<std::string> compiling_;
    std::vector<std::string> preload_;
    bool preloading_ = false;
    // While validating: templates compiled for this validation only, and where their problems go.
    std::map<std::string, std::shared_ptr<const Template>>* scratch_ = nullptr;
    std::vector<std::string>* scratchErrors_ = nullptr;
};

}  // namespace eng
