/*
 * Turns the corners of a computed path into move directions for the Character on the same object.
 * Start finds that host, CalculatePathToDestination stores the corners and raises pathIsRunning,
 * and each MoveAlongPath call then either steers towards pathCurrentPoint or advances it. StopPath
 * lowers the flag, at the last corner or when a new path replaces a running one.
 */
#include "characters/SmartAI.h"

#include <glm/geometric.hpp>

#include "characters/Character.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {
const char* StatusName(eng::NavPathStatus s) {
    switch (s) {
        case eng::NavPathStatus::Complete: return "PathComplete";
        case eng::NavPathStatus::Partial: return "PathPartial";
        case eng::NavPathStatus::Invalid: return "PathInvalid";
    }
    return "PathInvalid";
}
}  // namespace

void SmartAI::Start() {
    InitializeAI();
}

void SmartAI::InitializeAI() {
    SetEnabled(true);
    host.Reset(GetComponent<Character>());
    agent.enabled = true;
    agent.updatePosition = false;
    agent.updateRotation = false;
    agent.nextPosition = transform().position();
}

const eng::NavMesh* SmartAI::Mesh() const {
    eng::NavigationSystem* nav = eng::NavigationSystem::Current();
    return nav ? &nav->mesh() : nullptr;
}

bool SmartAI::CalculatePathToDestination(const eng::Vec3& destination) {
    // Zeroes the move direction first, so that if the new query fails the character stands still
    // instead of walking on along the old course.
    if (pathIsRunning) StopPath();
    needNewPath = false;
    // Cleared up front: without a mesh the query below is skipped, and the previous path must not
    // be followed again.
    agentPath = eng::NavPath{};
    Character* h = host.get();
    const eng::Vec3 from = h ? h->transform().position() : transform().position();
    agent.nextPosition = from;
    if (const eng::NavMesh* mesh = Mesh()) agentPath = mesh->CalculatePath(from, destination);
    eng::log::Info("SmartAI \"{}\": path status {}", name(), StatusName(agentPath.status));
    if (agentPath.status == eng::NavPathStatus::Partial || agentPath.status == eng::NavPathStatus::Invalid ||
        agentPath.corners.size() < 2) {
        pathIsRunning = false;
        return false;
    }
    pathCurrentStep = 0;
    pathCurrentPoint = agentPath.corners[0];
    pathIsRunning = true;
    return true;
}

void SmartAI::MoveAlongPath() {
    Character* h = host.get();
    const eng::NavMesh* mesh = Mesh();
    if (!pathIsRunning || !h || !mesh) return;
    const eng::Vec3 position = h->transform().position();
    const auto onMesh = mesh->SamplePosition(position, kSampleDistance);
    if (!onMesh) return;  // off the mesh this frame: keep the last direction
    // Measured from the sampled mesh point, not the host's pivot, so a pivot held slightly above
    // the mesh does not keep a corner out of reach.
    const eng::Vec3 offset = pathCurrentPoint - onMesh->position;
    if (glm::length(offset) > kReachCorner) {
        agent.nextPosition = position;
        eng::Vec3 d = offset;
        const float len = glm::length(d);
        // Scaled down only beyond one unit: an offset of (3, 0, 4) has length 5 and gives (0.6, 0,
        // 0.8), while one of length 0.5 stays as it is, so the direction shortens near a corner.
        if (len > 1.0f) d /= len;
        h->SetMoveDirection(eng::Vec3{d.x, 0.0f, d.z});
    } else {
        // No direction is set in this call; the previous one holds until the next call steers to
        // the new corner.
        NextCorner();
    }
}

void SmartAI::NextCorner() {
    ++pathCurrentStep;
    if (pathCurrentStep >= static_cast<int>(agentPath.corners.size())) {
        StopPath();
        return;
    }
    pathCurrentPoint = agentPath.corners[static_cast<size_t>(pathCurrentStep)];
}

void SmartAI::StopPath() {
    if (Character* h = host.get()) h->SetMoveDirection(eng::Vec3{0.0f});
    pathIsRunning = false;
}

void SmartAI::EnableAI() {
    eng::log::Error(
        "SmartAI \"{}\": EnableAI is not implemented; use CalculatePathToDestination and "
        "MoveAlongPath",
        name());
}

void SmartAI::DisableAI() {
    eng::log::Error("SmartAI \"{}\": DisableAI is not implemented; use StopPath", name());
}
