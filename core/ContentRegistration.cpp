#include "core/ContentRegistration.h"

#include "engine/render/ParticlePresets.h"

void RegisterParticleEffects(const std::filesystem::path& assetsRoot, const eng::TypeRegistry& types) {
    eng::ParticlePresets::LoadFile((assetsRoot / "effects" / "particles.json").string(), types);
}
