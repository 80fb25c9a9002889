/*
 * Loads the physics settings from JSON and answers which layers collide. A load starts from the
 * defaults and replaces them key by key, so a bad value costs just itself and one problem line,
 * while text that can't be read or parsed leaves the defaults whole. Problems go to the caller's
 * list if there is one, otherwise to the log. Layer names are read before the collision matrix,
 * whose entries are looked up by those names. Loading doesn't rename the process-wide layers; that
 * takes a separate call to ApplyLayerNames.
 */
#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cmath>

#include "engine/assets/DataFile.h"
#include "engine/assets/ValueReaders.h"
#include "engine/core/Log.h"

namespace eng {

bool PhysicsSettings::Collides(int a, int b) const {
    // Guards both the array index and the shift, which is undefined for negative counts or counts
    // of 32 and more.
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
    // Reading the row of `a` alone is enough because SetCollision writes both directions.
    return (collisionMasks[a] >> b) & 1u;
}

void PhysicsSettings::SetCollision(int a, int b, bool collide) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return;
    if (collide) {
        // Both rows change together to keep the matrix symmetric: for layers 3 and 5, bit 5 of row
        // 3 and bit 3 of row 5. When a equals b the same bit is simply written twice.
        collisionMasks[a] |= 1u << b;
        collisionMasks[b] |= 1u << a;
    } else {
        collisionMasks[a] &= ~(1u << b);
        collisionMasks[b] &= ~(1u << a);
    }
}

void PhysicsSettings::ApplyLayerNames() const {
    // Layers without a name in the settings are skipped, so they keep the name they already have.
    for (int i = 0; i < Layers::kCount; ++i)
        if (!layerNames[i].empty()) Layers::SetName(i, layerNames[i]);
}

std::filesystem::path PhysicsSettings::DefaultPath() {
    return std::filesystem::path(SLOWSHOT_ASSETS_DIR) / "settings" / "physics.json";
}

PhysicsSettings PhysicsSettings::LoadFromFile(const std::filesystem::path& path,
                                              std::vector<std::string>* problems) {
    std::string text, why;
    if (!ReadDataFile(path, text, why)) {
        const std::string problem =
            fmt::format("'{}': {}; every layer collides with every layer", path.string(), why);
        if (problems)
            problems->push_back(problem);
        else
            log::Warning("physics settings {}", problem);
        // A file that can't be read is not fatal: the caller gets the default settings and one
        // problem line.
        return {};
    }
    return LoadFromText(text, path.string(), problems);
}

namespace {

// Layer names from the file's own table first (the matrix may name layers the process has not named yet),
// then from eng::Layers.
int LayerByName(const PhysicsSettings& s, const std::string& name) {
    // If the file gives two layers the same name, the lower number wins. The callers take a
    // negative result as an unknown layer.
    for (int i = 0; i < Layers::kCount; ++i)
        if (s.layerNames[i] == name) return i;
    return Layers::NameToLayer(name);
}

}  // namespace

PhysicsSettings PhysicsSettings::LoadFromText(const std::string& text, const std::string& source,
                                              std::vector<std::string>* problems) {
    using nlohmann::json;
    // Each problem is one line naming the file: a warning for the game, or a line of the caller's list.
    auto warn = [&](const std::string& what) {
        std::string problem = fmt::format("'{}': {}", source, what);
        if (problems)
            problems->push_back(std::move(problem));
        else
            log::Warning("physics settings {}", problem);
    };
    PhysicsSettings s;
    json doc;
    std::string why;
    if (!ParseJson(text, doc, why)) {
        warn(fmt::format("{}; every layer collides with every layer", why));
        return s;
    }
    if (!doc.is_object()) {
        warn(fmt::format("the settings are {}, not a JSON object; every layer collides with every layer",
                         doc.type_name()));
        return s;
    }
    if (auto g = doc.find("gravity"); g != doc.end()) {
        if (!(g->is_array() && g->size() == 3 && (*g)[0].is_number() && (*g)[1].is_number() &&
              (*g)[2].is_number())) {
            warn("'gravity' is not three numbers; using (0, -9.81, 0)");
        } else {
            // Checked as doubles before narrowing to float. A component such as 1e300 is finite,
            // but its length overflows to infinity and so fails the limit.
            const glm::dvec3 v((*g)[0].get<double>(), (*g)[1].get<double>(), (*g)[2].get<double>());
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
                glm::length(v) > static_cast<double>(kMaxGravity))
                warn(fmt::format("'gravity' {} is not a finite pull of at most {} m/s^2; using (0, -9.81, 0)",
                                 assets_detail::Describe(*g), kMaxGravity));
            else
                s.gravity = Vec3(v);
        }
    }
    if (auto q = doc.find("queriesHitTriggers"); q != doc.end()) {
        if (q->is_boolean())
            s.queriesHitTriggers = q->get<bool>();
        else
            warn("'queriesHitTriggers' is not a bool; using true");
    }
    if (auto it = doc.find("solverIterations"); it != doc.end()) {
        bool ok = false;
        // Unsigned goes first because is_number_integer is also true for unsigned values. Each is
        // compared in its own type, so a huge unsigned number can't wrap into the range. A value
        // written as 10.0 is a float and is refused.
        if (it->is_number_unsigned())
            ok = it->get<uint64_t>() >= 1 && it->get<uint64_t>() <= 100;
        else if (it->is_number_integer())
            ok = it->get<int64_t>() >= 1 && it->get<int64_t>() <= 100;
        if (ok)
            s.solverIterations = static_cast<int>(it->get<int64_t>());
        else
            warn("'solverIterations' is not 1..100; using 10");
    }
    if (auto layers = doc.find("layers"); layers != doc.end()) {
        if (!layers->is_object()) {
            warn("'layers' is not an object; layer names unchanged");
        } else {
            for (auto& [key, value] : layers->items()) {
                int index = -1;
                try {
                    size_t used = 0;
                    index = std::stoi(key, &used);
                    // std::stoi stops at the first character that isn't a digit: "7abc" gives 7
                    // with used at 1, which differs from the key's size of 4, so the key is
                    // refused. Text with no number, or one too large for an int, throws and ends
                    // up as -1 too.
                    if (used != key.size()) index = -1;
                } catch (const std::exception&) {
                    index = -1;
                }
                if (index < 0 || index >= Layers::kCount || !value.is_string()) {
                    warn(fmt::format("layers[{}] is not a layer number 0..31 with a name; skipped",
                                     assets_detail::Describe(json(key))));
                    continue;
                }
                s.layerNames[index] = value.get<std::string>();
            }
        }
    }
    auto matrix = doc.find("collisionMatrix");
    // Without a matrix the masks stay at their defaults, and the values read so far are kept.
    if (matrix == doc.end()) return s;
    if (!matrix->is_object()) {
        warn("'collisionMatrix' is not an object; every layer collides");
        return s;
    }
    if (auto only = matrix->find("only"); only != matrix->end() && only->is_object()) {
        for (auto& [name, list] : only->items()) {
            const int a = LayerByName(s, name);
            if (a < 0 || !list.is_array()) {
                warn(fmt::format("collisionMatrix.only[{}] is not a known layer with a list; skipped",
                                 assets_detail::Describe(json(name))));
                continue;
            }
            // One bit for each layer that may still collide with `a`. A list naming layers 0 and 9
            // gives 0x201; unless `a` names itself, it stops colliding with its own layer too.
            uint32_t keep = 0;
            for (auto& other : list) {
                const int b = other.is_string() ? LayerByName(s, other.get<std::string>()) : -1;
                if (b < 0) {
                    warn(fmt::format("collisionMatrix.only[{}] names an unknown layer {}; left out",
                                     assets_detail::Describe(json(name)), assets_detail::Describe(other)));
                    continue;
                }
                keep |= 1u << b;
            }
            // Pairs are switched off here and never on, so the lists combine as an intersection:
            // if A lists B but B has a list without A, the pair is off whichever comes first. An
            // empty list cuts the layer off from all layers.
            for (int b = 0; b < Layers::kCount; ++b)
                if (!((keep >> b) & 1u)) s.SetCollision(a, b, false);
        }
    }
    // This too just clears bits, so it can take away pairs that an "only" list kept but can't
    // bring any back.
    if (auto ignore = matrix->find("ignore"); ignore != matrix->end() && ignore->is_array()) {
        for (auto& pair : *ignore) {
            // The shape is tested before the names are read, since get<std::string> throws on an
            // element that isn't a string.
            const bool shaped =
                pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string();
            const int a = shaped ? LayerByName(s, pair[0].get<std::string>()) : -1;
            const int b = shaped ? LayerByName(s, pair[1].get<std::string>()) : -1;
            if (a < 0 || b < 0) {
                warn(fmt::format("collisionMatrix.ignore entry {} is not a pair of known layers; skipped",
                                 assets_detail::Describe(pair)));
                continue;
            }
            s.SetCollision(a, b, false);
        }
    }
    return s;
}

}  // namespace eng
