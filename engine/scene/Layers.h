#pragma once
// The 32 named layers and layer masks.
//
// Every game object sits on one layer (0..31). Physics filters contacts and queries by layer masks, cameras
// cull by them, and the UI hit test uses the "UI" layer. Layer names come from the project settings asset;
// until it is loaded the table holds the engine's defaults. The table is process-wide.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class Layers {
public:
    static constexpr int kCount = 32;
    // -1 when no layer has this name.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed layer or a number outside 0..31.
    static const std::string& LayerToName(int layer);
    // Names layer `layer`; returns false for a number outside 0..31.
    static bool SetName(int layer, std::string name);
    // Back to the engine's defaults.
    static void ResetToDefaults();
};

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    static constexpr LayerMask All() { return LayerMask(0xFFFF'FFFFu); }
    static constexpr LayerMask Layer(int layer) {
        return (layer >= 0 && layer < 32) ? LayerMask(1u << layer) : LayerMask();
    }
    // The mask of the named layers; unknown names are skipped with a warning.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace eng
