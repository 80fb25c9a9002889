/*
 * Joins the assets root with the fixed relative path of each content file and passes it, with the
 * type registry, to the engine's loader.
 */
#include "core/ContentRegistration.h"

#include "engine/render/ParticlePresets.h"
#include "engine/ui/IconFactory.h"

void RegisterParticleEffects(const std::filesystem::path& assetsRoot, const eng::TypeRegistry& types) {
    eng::ParticlePresets::LoadFile((assetsRoot / "effects" / "particles.json").string(), types);
}

void RegisterIcons(const std::filesystem::path& assetsRoot, const eng::TypeRegistry& types) {
    eng::IconFactory::LoadFile((assetsRoot / "ui" / "icons.json").string(), types);
}
