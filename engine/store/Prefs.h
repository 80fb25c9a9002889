#pragma once
// The running game's settings store, reached from anywhere in game code.
//
// The app gives the engine one Store (PrefsModule); Prefs reads and writes it through the current engine, the
// way the game's classes expect a process-wide preference store to behave. Without an engine or a store the
// getters return their defaults and the setters do nothing (one warning), so bare unit tests never crash.
// Main thread only.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/store/Store.h"

namespace eng {

class PrefsModule final : public EngineModule {
public:
    explicit PrefsModule(const std::filesystem::path& path) : store_(std::make_unique<Store>(path)) {}
    explicit PrefsModule(std::unique_ptr<Store> store) : store_(std::move(store)) {}
    Store& store() { return *store_; }

private:
    std::unique_ptr<Store> store_;
};

class Prefs {
public:
    // The current engine's store, or null.
    static Store* Current();

    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes every change since the last commit in one transaction (see Store::Commit).
    static bool Save();
};

}  // namespace eng
