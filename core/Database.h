#pragma once
// The named asset dictionaries of the game scene: templates, particle effects, sprites, textures, materials,
// fonts and camera presets, each looked up by a string key the game's code quotes ("Game", "blood",
// "outline_mask", "font_default"...).
//
// Filled in the scene data. Templates are held as references that load with the scene; the other kinds are
// resource keys or engine preset names, resolved by the code that uses them (the engine has no shared asset
// type for them). A Database registers itself as the instance when it is created; GetDatabase() finds and
// registers one in the scene when none is registered. The instance pointer is cleared when that component is
// destroyed. Main thread only.
#include <map>
#include <string>

#include "core/Singleton.h"
#include "engine/assets/AssetRef.h"

namespace eng {
class Template;
}

class Database : public Core::Singleton<Database> {
public:
    std::map<std::string, eng::AssetRef<eng::Template>> prefabs;
    std::map<std::string, std::string> effects;
    std::map<std::string, std::string> sprites;
    std::map<std::string, std::string> textures;
    std::map<std::string, std::string> materials;
    std::map<std::string, std::string> fonts;
    std::map<std::string, std::string> cameraPresets;

    // The registered database, or the first one found in the current world (then registered); null when the
    // scene has none (one warning).
    static Database* GetDatabase();

    // Lookups that answer "nothing" (null or an empty string) for a key the dictionary does not hold.
    const eng::AssetRef<eng::Template>* Prefab(const std::string& key) const;
    static const std::string& Find(const std::map<std::string, std::string>& dictionary,
                                   const std::string& key);
};
