/*
 * Keeps one process-wide table of layer names, searches it by name or index, and builds masks from
 * the results.
 */
#include "engine/scene/Layers.h"

#include <array>

#include "engine/core/Log.h"

namespace eng {
namespace {
using Table_t = std::array<std::string, Layers::kCount>;
Table_t Defaults() {
    Table_t t;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    return t;
}
Table_t& Table() {
    static Table_t table = Defaults();
    return table;
}
const std::string kEmpty;
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this check an empty name would match the first
    // of them, layer 3 in the defaults.
    if (name.empty()) return -1;
    auto& t = Table();
    for (int i = 0; i < kCount; ++i)
        if (t[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    return (layer >= 0 && layer < kCount) ? Table()[layer] : kEmpty;
}

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return false;
    Table()[layer] = std::move(name);
    return true;
}

void Layers::ResetToDefaults() {
    Table() = Defaults();
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (auto n : names) {
        // Each layer found sets its own bit: "Default" (0) and "UI" (5) together give 1 + 32 = 33.
        const int l = Layers::NameToLayer(n);
        if (l < 0)
            log::Warning("LayerMask: no layer named '{}', left out of the mask", n);
        else
            m.value |= 1u << l;
    }
    return m;
}

}  // namespace eng
