#pragma once
// The base of data assets: plain classes of tuning values that a designer authors as JSON files (the game's
// settings, its dictionaries of templates and effects...).
//
// A data asset is loaded by resource key through Assets::Load<T>() and shared, read-only, by everyone who
// loads the same key; it lives as long as someone holds it (or the cache does, until UnloadUnused). Its
// fields are registered with TypeRegistry::Asset<T>() and all have default initialisers.
#include <string>

namespace eng {

class DataAsset {
public:
    DataAsset() = default;
    virtual ~DataAsset() = default;
    DataAsset(const DataAsset&) = default;
    DataAsset& operator=(const DataAsset&) = default;

    // The asset's name: the file's "name" field, or else the last part of its key.
    std::string name;
    // The resource key it was loaded from ("settings/game").
    std::string key;
};

}  // namespace eng
