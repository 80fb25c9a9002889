#pragma once
// Project physics settings: gravity, whether queries hit triggers, the layer names and the layer collision
// matrix (which pairs of the 32 layers collide).
//
// The asset (assets/settings/physics.json) names layers rather than numbering them in the matrix:
//   "layers":          { "8": "Player", ... }          names applied to eng::Layers by ApplyLayerNames()
//   "collisionMatrix": { "only":   { "OnlyWall": ["Wall", "Floor"], "UI": [] },
//                        "ignore": [ ["IgnorePlayer", "Player"] ] }
// Every pair collides unless an "only" entry limits a layer to its list (both directions) or an "ignore"
// pair removes it. Bad values (text where a number belongs, a gravity that is not finite or stronger than
// kMaxGravity, a number too large to read) are reported with one warning naming the file and key and are
// skipped; a missing, unreadable or oversized file gives the defaults (everything collides). Given a
// `problems` list, the loaders put those lines there instead of logging them (the levels check reports
// them). Plain data; main thread only.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Layers.h"

namespace eng {

struct PhysicsSettings {
    // The strongest gravity the settings accept, in m/s^2 (ten times Earth's).
    static constexpr float kMaxGravity = 100.0f;

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    int solverIterations = 10;
    // Bit j of collisionMasks[i]: layer i collides with layer j (kept symmetric).
    std::array<uint32_t, Layers::kCount> collisionMasks = AllCollide();
    std::array<std::string, Layers::kCount> layerNames{};

    static std::array<uint32_t, Layers::kCount> AllCollide() {
        std::array<uint32_t, Layers::kCount> m{};
        m.fill(0xFFFF'FFFFu);
        return m;
    }
    bool Collides(int a, int b) const;
    void SetCollision(int a, int b, bool collide);

    // Names every layer the file named in eng::Layers (layers it does not name keep theirs).
    void ApplyLayerNames() const;

    static PhysicsSettings LoadFromFile(const std::filesystem::path& path,
                                        std::vector<std::string>* problems = nullptr);
    static PhysicsSettings LoadFromText(const std::string& text, const std::string& source,
                                        std::vector<std::string>* problems = nullptr);
    // The project's asset, assets/settings/physics.json.
    static std::filesystem::path DefaultPath();
};

}  // namespace eng
