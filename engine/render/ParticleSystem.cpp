/*
 * Simulates particles on the CPU and turns them into one quad mesh for each draw request.
 * Configure copies the settings and rebuilds the material, Play resets the emission clock, and
 * Simulate ages the live particles before emitting new ones through Spawn. Stopping ends emission
 * only, so particles already born keep moving until their lifetime runs out. Positions are stored
 * in world or local space as the settings say, and worldBounds and CollectDraws convert local ones
 * when they read them.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {
constexpr float kGravity = 9.81f;
}

// Equal bounds take no random draw, so turning a constant into a range shifts the later draws of a
// seeded run.
float MinMax::Sample(Random& r) const {
    return min == max ? min : r.Range(min, max);
}

ParticleSystem::ParticleSystem() {
    castShadows = false;
    // Gives the system a material matching the default settings even if Configure is never called.
    ApplyMaterial();
}

void ParticleSystem::Configure(const ParticleSettings& settings) {
    settings_ = settings;
    // Simulate walks the bursts with a single index and stops at the first one not yet due, so
    // they must be in time order. Bursts edited through mutableSettings() skip this sort and have
    // to be kept in order by the caller.
    std::stable_sort(settings_.bursts.begin(), settings_.bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    ApplyMaterial();
    // A system configured right after it was created (still untouched) follows the new playOnAwake; one
    // already running restarts with the new timing.
    const bool untouched = elapsed_ == 0.0f && particles_.empty();
    // playing_ is cleared first because Play returns early while it is set. An untouched system
    // whose new playOnAwake is false stays stopped; particles already alive are kept in either
    // case.
    if (playing_) {
        playing_ = false;
        if (!untouched || settings_.playOnAwake) Play();
    }
}

void ParticleSystem::ApplyMaterial() {
    // A new material for each call, so setting _Look here doesn't change another system's.
    auto m = std::make_shared<Material>(
        Shader::For(settings_.additive ? ShaderRole::ParticleAdditive : ShaderRole::ParticleAlpha));
    m->name = settings_.name.empty() ? "Particles" : settings_.name;
    m->SetFloat("_Look", static_cast<float>(static_cast<int>(settings_.look)));
    SetSharedMaterial(m);
}

void ParticleSystem::Awake() {
    if (settings_.playOnAwake) Play();
}

// Restarts the timeline but keeps live particles. The start delay is drawn once per Play, not once
// per loop.
void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    elapsed_ = 0.0f;
    emitAccumulator_ = 0.0f;
    nextBurst_ = 0;
    delay_ = settings_.startDelay.Sample(Random::Shared());
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

// Works while the system is stopped, too; the particles start at age 0 and the maxParticles limit
// still applies.
void ParticleSystem::Emit(int count) {
    Random& rng = Random::Shared();
    for (int i = 0; i < count; ++i) Spawn(rng, 0.0f);
}

// preAge is how many seconds ago the particle was born within the current step. At the limit the
// birth is dropped before any random number is drawn.
void ParticleSystem::Spawn(Random& rng, float preAge) {
    if (static_cast<int>(particles_.size()) >= settings_.maxParticles) return;
    const ParticleSettings& s = settings_;
    Vec3 local{0.0f}, dir{0.0f, 1.0f, 0.0f};
    switch (s.shape) {
        case ParticleShape::Sphere:
            dir = rng.OnUnitSphere();
            local = dir * (s.radius * rng.Value());
            break;
        case ParticleShape::Hemisphere:
            dir = rng.OnUnitSphere();
            dir.y = std::abs(dir.y);
            local = dir * (s.radius * rng.Value());
            break;
        case ParticleShape::Cone: {
            // The square root spreads directions evenly instead of crowding them around the axis:
            // with a coneAngle of 25, a draw of 0.25 gives 12.5 degrees rather than 6.25.
            const float a = glm::radians(std::clamp(s.coneAngle, 0.0f, 89.0f)) * std::sqrt(rng.Value());
            const float phi = rng.Range(0.0f, 6.2831853f);
            dir = {std::sin(a) * std::cos(phi), std::cos(a), std::sin(a) * std::sin(phi)};
            const glm::vec2 disc = rng.InsideUnitCircle() * s.radius;
            local = {disc.x, 0.0f, disc.y};
            break;
        }
        case ParticleShape::Box:
            local = {rng.Range(-0.5f, 0.5f) * s.boxSize.x, rng.Range(-0.5f, 0.5f) * s.boxSize.y,
                     rng.Range(-0.5f, 0.5f) * s.boxSize.z};
            dir = {0.0f, 1.0f, 0.0f};
            break;
    }
    Particle p;
    const float speed = s.startSpeed.Sample(rng);
    // World particles take the transform as it is at birth, so a moving emitter leaves them
    // behind; local ones follow it because they are converted only when read.
    if (s.simulationSpace == SimulationSpace::World) {
        p.position = transform().TransformPoint(local);
        p.velocity = transform().TransformDirection(dir) * speed;
    } else {
        p.position = local;
        p.velocity = dir * speed;
    }
    // The lower limit keeps the division by lifetime in CollectDraws finite.
    p.lifetime = std::max(0.01f, s.startLifetime.Sample(rng));
    p.size = s.startSize.Sample(rng);
    p.rotation = glm::radians(s.startRotation.Sample(rng));
    p.rotationSpeed = glm::radians(s.rotationSpeed.Sample(rng));
    p.color = Color::Lerp(s.startColorA, s.startColorB, rng.Value());
    preAge = std::max(0.0f, preAge);
    p.age = preAge;
    // Catches up in a straight line, without gravity or drag: at speed 5, a preAge of 0.01 moves
    // it 0.05.
    p.position += p.velocity * preAge;
    p.rotation += p.rotationSpeed * preAge;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    Random& rng = Random::Shared();
    const ParticleSettings& s = settings_;
    // Age and move the live particles first, so new ones start at age 0 this frame.
    const Vec3 gravity{0.0f, -kGravity * s.gravityModifier, 0.0f};
    // Clamped at zero so that strong drag in a long frame stops a particle instead of reversing
    // it: drag 30 with dt 0.05 would otherwise give -0.5.
    const float dragFactor = std::max(0.0f, 1.0f - s.drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * dragFactor;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!playing_) return;
    if (delay_ > 0.0f) {
        delay_ -= dt;
        if (delay_ > 0.0f) return;
        // Emission gets only the time left after the delay ran out: 0.010 of delay and a dt of
        // 0.016 leave 0.006.
        dt = -delay_;
        delay_ = 0.0f;
    }
    const float duration = std::max(0.01f, s.duration);
    const float total = dt;
    float consumed = 0.0f;  // of this call's dt, before the current cycle step
    // Walk through loop boundaries so bursts of every cycle fire exactly once. A particle born part-way
    // through the step is aged by the rest of it, so emission looks the same at any frame rate.
    while (consumed < total && playing_) {
        // Each step ends at the cycle's end at the latest. With duration 1, elapsed_ 0.95 and dt
        // 0.1, a looping system takes two steps of 0.05 with a wrap between them.
        const float step = std::min(total - consumed, duration - elapsed_);
        const float start = elapsed_;
        const float end = elapsed_ + step;
        while (nextBurst_ < s.bursts.size() && s.bursts[nextBurst_].time <= end) {
            const float bornAt = consumed + std::max(0.0f, s.bursts[nextBurst_].time - start);
            for (int i = 0; i < s.bursts[nextBurst_].count; ++i) Spawn(rng, total - bornAt);
            ++nextBurst_;
        }
        const float before = emitAccumulator_;
        // The fraction of a particle carries over between steps. At rate 100, a step of 0.016 and
        // 0.5 carried over, the sum is 2.1: two are born, at 0.3125 and 0.9375 of the step, and
        // 0.1 remains.
        emitAccumulator_ += s.rateOverTime * step;
        for (int k = 1; static_cast<float>(k) <= emitAccumulator_ + 1e-6f; ++k) {
            const float frac =
                s.rateOverTime > 0 ? (static_cast<float>(k) - before) / (s.rateOverTime * step) : 0.0f;
            Spawn(rng, total - (consumed + std::clamp(frac, 0.0f, 1.0f) * step));
        }
        // Uses the same tolerance as the loop above, so the amount taken off matches the number
        // spawned when the sum falls just short of a whole.
        emitAccumulator_ -= std::floor(emitAccumulator_ + 1e-6f);
        elapsed_ = end;
        consumed += step;
        if (elapsed_ >= duration - 1e-6f) {
            if (s.looping) {
                elapsed_ = 0.0f;
                nextBurst_ = 0;
            } else {
                playing_ = false;
            }
        }
        // A step without progress would repeat forever.
        if (step <= 0.0f) break;
    }
    // A second sweep, because a particle born early in a long step may already have outlived its
    // lifetime.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
}

void ParticleSystem::Update() {
    const Time& t = world().time();
    Simulate(settings_.useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

Bounds ParticleSystem::worldBounds() const {
    if (particles_.empty()) return {transform().position(), Vec3(0.0f)};
    Bounds b{particles_[0].position, Vec3(0.0f)};
    float maxSize = 0.0f;
    for (const Particle& p : particles_) {
        b.Encapsulate(p.position);
        maxSize = std::max(maxSize, p.size);
    }
    // Only the centres were enclosed so far, so the box grows by the largest start size to allow
    // for the quads around them.
    b.extents += Vec3(maxSize);
    if (settings_.simulationSpace == SimulationSpace::Local)
        return TransformBounds(b, transform().localToWorldMatrix());
    return b;
}

void ParticleSystem::CollectDraws(const CameraView& view, std::vector<DrawItem>& out) {
    if (particles_.empty()) return;
    const ParticleSettings& s = settings_;
    const bool local = s.simulationSpace == SimulationSpace::Local;
    const Mat4 toWorld = local ? transform().localToWorldMatrix() : Mat4(1.0f);
    // Resetting the mesh would also reset its version. Carrying the number on and adding one lets
    // a changed mesh be told from the previous one.
    const uint64_t version = quads_->version;
    MeshData& m = *quads_;
    m = MeshData{};
    m.name = "Particles";
    m.version = version + 1;
    m.submeshes.resize(1);
    m.positions.reserve(particles_.size() * 4);
    // Back to front, so alpha-blended puffs overlap correctly.
    std::vector<std::pair<float, const Particle*>> order;
    order.reserve(particles_.size());
    for (const Particle& p : particles_) {
        const Vec3 wp = Vec3(toWorld * Vec4(p.position, 1.0f));
        // The depth is measured along the view direction. The stored pointers stay valid because
        // particles_ isn't changed during the draw.
        order.push_back({glm::dot(wp - view.position, view.forward), &p});
    }
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    // These two axes are perpendicular to the view direction, so the quads face the camera even
    // when view.up is tilted against it.
    const Vec3 camRight = glm::normalize(glm::cross(view.up, view.forward));
    const Vec3 camUp = glm::normalize(glm::cross(view.forward, camRight));
    for (auto& [depth, pp] : order) {
        const Particle& p = *pp;
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float size =
            p.size * (s.sizeOverLifetime.length() == 0 ? 1.0f : s.sizeOverLifetime.Evaluate(t));
        const Color c = Color::FromVec(p.color.vec() * s.colorOverLifetime.Evaluate(t).vec());
        const Vec3 centre = Vec3(toWorld * Vec4(p.position, 1.0f));
        Vec3 right, up;
        if (s.look == ParticleLook::Streak) {
            Vec3 vel = Vec3(toWorld * Vec4(p.velocity, 0.0f));
            // At speed 5 and a streakLength of 0.04 the streak is 0.2 long. One shorter than the
            // particle's size is stretched to that size, along camUp if it hardly moves.
            Vec3 along = vel * s.streakLength;
            if (glm::length(along) < size)
                along = (glm::length(vel) > 1e-5f ? glm::normalize(vel) : camUp) * size;
            // Perpendicular to both the streak and the line of sight, so the streak shows its
            // width. Seen end-on the cross product vanishes and camRight stands in.
            Vec3 side = glm::cross(along, view.position - centre);
            side =
                glm::length(side) > 1e-6f ? glm::normalize(side) * (size * 0.25f) : camRight * (size * 0.25f);
            up = along * 0.5f;
            right = side;
        } else {
            const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            // Turns the camera axes by the particle's rotation; half the size each way gives a
            // quad of the full size.
            right = (camRight * cs + camUp * sn) * (size * 0.5f);
            up = (camUp * cs - camRight * sn) * (size * 0.5f);
            if (s.look == ParticleLook::Feather) right *= 0.35f;
        }
        const uint32_t base = static_cast<uint32_t>(m.positions.size());
        const Vec3 corners[4] = {centre - right - up, centre + right - up, centre + right + up,
                                 centre - right + up};
        const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            m.positions.push_back(corners[i]);
            m.normals.push_back(-view.forward);
            m.uvs.push_back(uvs[i]);
            m.colors.push_back(c);
        }
        // Two triangles share the diagonal from corner 0 to corner 2; the third particle, with
        // base 8, adds 8, 9, 10 and 8, 10, 11.
        m.submeshes[0].insert(m.submeshes[0].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m.RecalculateBounds();
    // The vertices are already in world space, so the matrix is the identity even for local
    // simulation.
    EmitMesh(quads_, Mat4(1.0f), out);
}

}  // namespace eng
