#pragma once
// A CPU particle system: emission (rate and bursts) from a shape, simple motion (speed, gravity, drag), and
// colour and size over each particle's life, drawn as camera-facing quads (or stretched along the velocity
// for sparks and streaks).
//
// The settings are plain data (ParticleSettings) so that effects are data (ParticlePresets.h). Simulation
// runs in Update on game time (slow motion slows the effect) unless useUnscaledTime; every random draw goes
// through eng::Random::Shared(), so a seeded run replays the same particles. Drawing only reads the
// particles. A system that is not looping stops emitting after `duration` and is alive until its last
// particle dies. Main thread only.
#include <vector>

#include "engine/core/Curve.h"
#include "engine/render/RenderComponent.h"

namespace eng {

class Random;

struct MinMax {
    float min = 0.0f;
    float max = 0.0f;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}  // NOLINT(google-explicit-constructor): a constant reads naturally
    MinMax(float lo, float hi) : min(lo), max(hi) {}
    float Sample(Random& r) const;
};

struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

enum class ParticleShape { Sphere, Hemisphere, Cone, Box };
enum class SimulationSpace { World, Local };
// How a particle looks: a soft round puff, a hard-edged square (paper bits, shards), a streak along its
// velocity (sparks), or a feather-like elongated leaf.
enum class ParticleLook { SoftDisc, Square, Streak, Feather };

struct ParticleSettings {
    std::string name;
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = true;
    MinMax startDelay = 0.0f;
    MinMax startLifetime = 1.0f;
    MinMax startSpeed = 5.0f;
    MinMax startSize = 0.2f;
    MinMax startRotation = 0.0f;  // degrees
    MinMax rotationSpeed = 0.0f;  // degrees a second
    Color startColorA = Color::White();
    Color startColorB = Color::White();  // start colours are random between A and B
    float gravityModifier = 0.0f;        // times 9.81 m/s² downwards
    float drag = 0.0f;                   // fraction of the velocity lost a second
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 0.1f;
    float coneAngle = 25.0f;  // degrees from the axis (+Y of the system)
    Vec3 boxSize{1.0f};
    Gradient colorOverLifetime;       // multiplies the start colour; empty: white
    AnimationCurve sizeOverLifetime;  // multiplies the start size; empty: 1
    SimulationSpace simulationSpace = SimulationSpace::World;
    int maxParticles = 400;
    bool additive = false;
    ParticleLook look = ParticleLook::SoftDisc;
    float streakLength = 0.04f;  // seconds of velocity a streak spans
    bool useUnscaledTime = false;
};

class ParticleSystem : public RenderComponent {
public:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        float rotation = 0.0f;
        float rotationSpeed = 0.0f;
        Color color;
    };

    ParticleSystem();

    // Replaces the settings and the material to match them (blend mode, look).
    void Configure(const ParticleSettings& settings);
    const ParticleSettings& settings() const { return settings_; }
    ParticleSettings& mutableSettings() { return settings_; }

    void Play();
    // Stops emitting; with clear the live particles go too.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float playbackTime() const { return elapsed_; }

    // Advances the system by dt seconds (Update calls it with the frame's delta).
    void Simulate(float dt);

    void Awake() override;
    void Update() override;
    Bounds worldBounds() const override;
    void CollectDraws(const CameraView& view, std::vector<DrawItem>& out) override;

private:
    void Spawn(Random& rng, float preAge);
    void ApplyMaterial();

    ParticleSettings settings_;
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0.0f;
    float delay_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    size_t nextBurst_ = 0;
    MeshPtr quads_ = std::make_shared<MeshData>();
};

}  // namespace eng
