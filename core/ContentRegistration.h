#pragma once
// The game's content that lives in the engine's registries, registered once at start, after the engine's
// types (RegisterEngineTypes) and before any template is read:
//   particle presets    assets/effects/particles.json (eng::ParticlePresets; the fallback is "impact")
//   interface icons     assets/ui/icons.json (eng::IconFactory; the sheet keeps the file's order)
// A missing or broken file is reported in one line per fault (naming the file and the JSON path); the
// registry then keeps what it has and unknown names get its fallback. Calling again re-reads the file and
// replaces the entries of the same names. Main thread only.
#include <filesystem>

namespace eng {
class TypeRegistry;
}

void RegisterParticleEffects(const std::filesystem::path& assetsRoot, const eng::TypeRegistry& types);
void RegisterIcons(const std::filesystem::path& assetsRoot, const eng::TypeRegistry& types);
