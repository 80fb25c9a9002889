/*
 * Turns one request into a voxel figure and a JSON report. The settings are checked first, then a
 * private engine gets a single target object, one tick makes the target generate, and the result
 * is read back from its character. Every failure writes a message to err and returns 1; the
 * summary goes to out only as the last step, after any file has been written.
 */
#include "app/VoxelsCommand.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "effects/VoxelCharacter.h"
#include "effects/VoxelMeshGenerator.h"
#include "effects/VoxelTarget.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace app {

int RunVoxels(const VoxelsRequest& request, std::ostream& out, std::ostream& err) {
    using Gen = VoxelMeshGenerator::VoxelGenerationType;
    if (request.mode != "vertex" && request.mode != "grid") {
        err << "slowshot voxels: --mode must be vertex or grid (got \"" << request.mode << "\")\n";
        return 1;
    }
    // The density matters only for the grid, so in vertex mode a value below 1 is let through.
    if (request.mode == "grid" && request.density < 1) {
        err << "slowshot voxels: --density must be at least 1 (got " << request.density << ")\n";
        return 1;
    }
    // Written as "not above 0" so that a NaN size or height is refused too, which a plain <= 0
    // test would let pass.
    if (!(request.size > 0.0f) || !(request.height > 0.0f) || request.merge < 0.0f) {
        err << "slowshot voxels: --size and --height must be above 0 and --merge not below 0\n";
        return 1;
    }
    eng::EngineOptions eo;
    eo.simulatedClock = true;
    eng::Engine engine(eo);
    // The target's figure has an animator and a trigger box: the modules they expect, so nothing warns.
    engine.AddModule<eng::PhysicsWorld>();
    engine.AddModule<eng::AnimationSystem>(engine);
    eng::World& w = engine.world();
    VoxelTarget* target = nullptr;
    {
        // The settings are filled in before the batch closes and before the tick below, because
        // the generation reads them only once it runs.
        eng::World::CreationBatch batch(w);
        eng::GameObject* g = w.CreateGameObject("Voxel Target");
        target = g->AddComponent<VoxelTarget>();
        target->height = request.height;
        target->voxelSize = request.size;
        target->mergeFactor = request.merge;
        target->generationType = request.mode == "grid" ? Gen::GridGeneration : Gen::VertexGeneration;
        target->density = request.density;
    }
    engine.Tick();  // the generation and the body parts run when the target is first active
    VoxelCharacter* character = target->character();
    // The engine owns all of this, so the pointers hold only while it lives, which is until the
    // function returns.
    VoxelMeshGenerator* gen = character ? character->voxelMeshGenerator.get() : nullptr;
    if (!gen || gen->voxels.empty()) {
        err << "slowshot voxels: nothing was generated\n";
        return 1;
    }
    nlohmann::json summary = {{"mode", request.mode}, {"voxels", gen->voxels.size()}, {"size", request.size}};
    nlohmann::json parts = nlohmann::json::object();
    // Entries are keyed by the body part's name, so a second part of the same type would replace
    // the first.
    for (const auto& p : character->voxelBodyParts)
        parts[VoxelCharacter::BodyTypeName(p.bodyType)] = p.voxelsIds.size();
    summary["parts"] = parts;

    if (!request.out.empty()) {
        // The file starts as a copy of the summary and so repeats its mode, count, size and part
        // counts. The "out" entry is added later, to the printed summary only.
        nlohmann::json data = summary;
        nlohmann::json positions = nlohmann::json::array();
        for (const auto& v : gen->voxels) {
            // A voxel without an object is written as the origin, not skipped, so that entry i of
            // the positions still belongs to voxel i.
            const eng::Vec3 p = v.voxelObject ? v.voxelObject->transform().localPosition() : eng::Vec3(0.0f);
            positions.push_back({p.x, p.y, p.z});
        }
        data["voxelsPositions"] = positions;
        data["vertsIndex"] = gen->vertsIndex;
        nlohmann::json ids = nlohmann::json::object();
        for (const auto& p : character->voxelBodyParts)
            ids[VoxelCharacter::BodyTypeName(p.bodyType)] = p.voxelsIds;
        data["voxelsIds"] = ids;
        std::ofstream file(request.out);
        file << data.dump() << "\n";
        // One test covers both steps: a stream that failed to open stays failed through the write.
        if (!file) {
            err << "slowshot voxels: cannot write " << request.out << "\n";
            return 1;
        }
        summary["out"] = request.out;
    }
    out << summary.dump() << "\n";
    return 0;
}

}  // namespace app
