/*
 * Turns a JSON settings text into a PhysicsSettings value and keeps its layer masks symmetric.
 * LoadFromFile reads the whole file and passes it to LoadFromText, which starts from the defaults
 * and overwrites just the values that pass their checks. Layer names are read before the matrix,
 * because matrix entries are resolved by name through LayerByName. The matrix starts with every
 * pair on, and loading can only clear pairs, through SetCollision. Loading doesn't write to
 * eng::Layers; that waits for ApplyLayerNames.
 */
#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace eng {

bool PhysicsSettings::Collides(int a, int b) const {
    // Out-of-range layers collide with nothing; the check also keeps the array index and the shift
    // within bounds.
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
    return (collisionMasks[a] >> b) & 1u;
}

// Writes both directions, so Collides can read one row. SetCollision(3, 8, false) clears bit 8 of
// row 3 and bit 3 of row 8. With a equal to b, both writes hit the same bit.
void PhysicsSettings::SetCollision(int a, int b, bool collide) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return;
    if (collide) {
        collisionMasks[a] |= 1u << b;
        collisionMasks[b] |= 1u << a;
    } else {
        collisionMasks[a] &= ~(1u << b);
        collisionMasks[b] &= ~(1u << a);
    }
}

void PhysicsSettings::ApplyLayerNames() const {
    for (int i = 0; i < Layers::kCount; ++i)
        if (!layerNames[i].empty()) Layers::SetName(i, layerNames[i]);
}

std::filesystem::path PhysicsSettings::DefaultPath() {
    return std::filesystem::path(SLOWSHOT_ASSETS_DIR) / "settings" / "physics.json";
}

PhysicsSettings PhysicsSettings::LoadFromFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        log::Warning("physics settings: cannot read '{}'; every layer collides with every layer",
                     path.string());
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadFromText(ss.str(), path.string());
}

namespace {

// Layer names from the file's own table first (the matrix may name layers the process has not named yet),
// then from eng::Layers.
int LayerByName(const PhysicsSettings& s, const std::string& name) {
    for (int i = 0; i < Layers::kCount; ++i)
        if (s.layerNames[i] == name) return i;
    return Layers::NameToLayer(name);
}

}  // namespace

PhysicsSettings PhysicsSettings::LoadFromText(const std::string& text, const std::string& source) {
    using nlohmann::json;
    PhysicsSettings s;
    // With exceptions off, malformed text comes back as a discarded value, tested below. Comments
    // in the JSON are accepted.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (doc.is_discarded() || !doc.is_object()) {
        log::Warning("physics settings '{}': not a JSON object; every layer collides with every layer",
                     source);
        return s;
    }
    if (auto g = doc.find("gravity"); g != doc.end()) {
        // The size is checked before indexing. Integers count as numbers, so [0, -10, 0] is
        // accepted.
        if (g->is_array() && g->size() == 3 && (*g)[0].is_number() && (*g)[1].is_number() &&
            (*g)[2].is_number())
            s.gravity = Vec3((*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>());
        else
            log::Warning("physics settings '{}': 'gravity' is not three numbers; using (0, -9.81, 0)",
                         source);
    }
    if (auto q = doc.find("queriesHitTriggers"); q != doc.end()) {
        if (q->is_boolean())
            s.queriesHitTriggers = q->get<bool>();
        else
            log::Warning("physics settings '{}': 'queriesHitTriggers' is not a bool; using true", source);
    }
    if (auto it = doc.find("solverIterations"); it != doc.end()) {
        // The type test comes first because get<int>() throws on a string. A value written as 20.0
        // is a float and is refused.
        if (it->is_number_integer() && it->get<int>() > 0 && it->get<int>() <= 100)
            s.solverIterations = it->get<int>();
        else
            log::Warning("physics settings '{}': 'solverIterations' is not 1..100; using 10", source);
    }
    if (auto layers = doc.find("layers"); layers != doc.end()) {
        if (!layers->is_object()) {
            log::Warning("physics settings '{}': 'layers' is not an object; layer names unchanged", source);
        } else {
            for (auto& [key, value] : layers->items()) {
                int index = -1;
                try {
                    size_t used = 0;
                    index = std::stoi(key, &used);
                    // stoi stops at the first character it can't use: "8x" yields 8 with used at
                    // 1, not 2, so the key is rejected. Text with no leading number, or one too
                    // large for int, throws instead.
                    if (used != key.size()) index = -1;
                } catch (const std::exception&) {
                    index = -1;
                }
                if (index < 0 || index >= Layers::kCount || !value.is_string()) {
                    log::Warning(
                        "physics settings '{}': layers['{}'] is not a layer number 0..31 with a name; "
                        "skipped",
                        source, key);
                    continue;
                }
                s.layerNames[index] = value.get<std::string>();
            }
        }
    }
    auto matrix = doc.find("collisionMatrix");
    if (matrix == doc.end()) return s;
    if (!matrix->is_object()) {
        log::Warning("physics settings '{}': 'collisionMatrix' is not an object; every layer collides",
                     source);
        return s;
    }
    if (auto only = matrix->find("only"); only != matrix->end() && only->is_object()) {
        for (auto& [name, list] : only->items()) {
            const int a = LayerByName(s, name);
            if (a < 0 || !list.is_array()) {
                log::Warning(
                    "physics settings '{}': collisionMatrix.only['{}'] is not a known layer with a list; "
                    "skipped",
                    source, name);
                continue;
            }
            // An empty list leaves this at 0, so the layer ends up colliding with nothing, itself
            // included.
            uint32_t keep = 0;
            for (auto& other : list) {
                const int b = other.is_string() ? LayerByName(s, other.get<std::string>()) : -1;
                if (b < 0) {
                    log::Warning(
                        "physics settings '{}': collisionMatrix.only['{}'] names an unknown layer {}; "
                        "left out",
                        source, name, other.dump());
                    continue;
                }
                keep |= 1u << b;
            }
            // With layers 8 and 9 listed, keep is 0x300 and the other 30 pairs of this layer are
            // cleared. Listed pairs are left as they are, not switched on, so a pair between two
            // limited layers survives only if each lists the other, whatever the entry order.
            for (int b = 0; b < Layers::kCount; ++b)
                if (!((keep >> b) & 1u)) s.SetCollision(a, b, false);
        }
    }
    if (auto ignore = matrix->find("ignore"); ignore != matrix->end() && ignore->is_array()) {
        for (auto& pair : *ignore) {
            // Checked before the names are read, since indexing or get<std::string>() on another
            // shape would fail. A wrong shape becomes -1 and shares the unknown-layer warning.
            const bool shaped =
                pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string();
            const int a = shaped ? LayerByName(s, pair[0].get<std::string>()) : -1;
            const int b = shaped ? LayerByName(s, pair[1].get<std::string>()) : -1;
            if (a < 0 || b < 0) {
                log::Warning(
                    "physics settings '{}': collisionMatrix.ignore entry {} is not a pair of known layers; "
                    "skipped",
                    source, pair.dump());
                continue;
            }
            // Naming one layer twice stops it colliding with itself.
            s.SetCollision(a, b, false);
        }
    }
    return s;
}

}  // namespace eng
