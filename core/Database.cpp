/*
 * Finds the scene's Database on demand, remembers it for later calls, and answers key lookups
 * without inserting missing keys.
 */
#include "core/Database.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

Database* Database::GetDatabase() {
    if (instance) return instance;
    if (eng::Engine* e = eng::Engine::TryCurrent())
        if (Database* found = e->world().FindObjectOfType<Database>(true)) {
            instance = found;
            return found;
        }
    // A failed search stores nothing, so the next call searches the world again.
    eng::log::Warning("Database: the scene holds no Database; asset lookups by key find nothing");
    return nullptr;
}

const eng::AssetRef<eng::Template>* Database::Prefab(const std::string& key) const {
    auto it = prefabs.find(key);
    return it == prefabs.end() ? nullptr : &it->second;
}

const std::string& Database::Find(const std::map<std::string, std::string>& dictionary,
                                  const std::string& key) {
    // Static, so the reference returned for a missing key stays valid after the call.
    static const std::string kNone;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? kNone : it->second;
}
