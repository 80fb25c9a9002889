/*
 * Holds the effect presets in one table and builds playing scene objects from them. The table is
 * filled on first use and only read afterwards; SpawnEffect copies an entry, adjusts the copy for
 * looping and hands it to a ParticleSystem. Most entries are a single burst with no steady rate,
 * so their duration only has to cover the burst time. One-shot effects also get a component that
 * removes the object when its particles are gone.
 */
#include "engine/render/ParticlePresets.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

// Colour runs from a to b over the whole life, while alpha stays at full strength until holdAlpha
// and then falls to zero. With 0.7, a particle living 0.5 s starts to fade at 0.35 s. The result
// multiplies the particle's start colour, so white leaves that colour as it is.
Gradient Fade(Color a, Color b, float holdAlpha = 0.7f) {
    return Gradient({{a, 0.0f}, {b, 1.0f}}, {{1.0f, 0.0f}, {1.0f, holdAlpha}, {0.0f, 1.0f}});
}

std::map<std::string, ParticleSettings> Build() {
    std::map<std::string, ParticleSettings> t;
    // Takes its argument by value, so a preset can still serve as the base of another after it has
    // been added. The name is the key: a second preset with the same name would replace the first.
    auto add = [&](ParticleSettings s) { t[s.name] = std::move(s); };

    ParticleSettings impact;
    impact.name = "impact";
    impact.duration = 0.3f;
    impact.rateOverTime = 0;
    impact.bursts = {{0.0f, 14}};
    impact.startLifetime = {0.25f, 0.5f};
    impact.startSpeed = {2.0f, 5.0f};
    impact.startSize = {0.08f, 0.2f};
    impact.startColorA = {1.0f, 0.95f, 0.8f, 1};
    impact.startColorB = {0.9f, 0.8f, 0.6f, 1};
    impact.shape = ParticleShape::Hemisphere;
    impact.gravityModifier = 0.6f;
    impact.colorOverLifetime = Fade(Color::White(), {0.7f, 0.65f, 0.6f, 1});
    // Size is a factor over normalised age: a 0.2 puff shrinks to 0.06 by its end.
    impact.sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0.3f);
    add(impact);

    ParticleSettings blood;
    blood.name = "blood";
    blood.duration = 0.2f;
    blood.rateOverTime = 0;
    blood.bursts = {{0.0f, 24}};
    blood.startLifetime = {0.4f, 0.8f};
    blood.startSpeed = {2.0f, 5.5f};
    blood.startSize = {0.06f, 0.16f};
    blood.startColorA = {0.75f, 0.03f, 0.05f, 1};
    blood.startColorB = {0.45f, 0.0f, 0.02f, 1};
    blood.shape = ParticleShape::Cone;
    blood.coneAngle = 35;
    // Gravity is a multiple of 9.81, so drops fall at about 13.7 units per second squared and arc
    // down quickly.
    blood.gravityModifier = 1.4f;
    blood.look = ParticleLook::Square;
    blood.colorOverLifetime = Fade(Color::White(), {0.6f, 0.6f, 0.6f, 1}, 0.85f);
    blood.sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0.6f);
    add(blood);

    ParticleSettings glass;
    glass.name = "glass_shards";
    glass.duration = 0.2f;
    glass.rateOverTime = 0;
    glass.bursts = {{0.0f, 30}};
    glass.startLifetime = {0.8f, 1.4f};
    glass.startSpeed = {2.5f, 6.0f};
    glass.startSize = {0.06f, 0.18f};
    glass.startRotation = {0, 360};
    // Degrees per second in either direction; a shard living 1.4 s at full speed makes 2.8 turns.
    glass.rotationSpeed = {-720, 720};
    glass.startColorA = {0.8f, 0.95f, 1.0f, 0.85f};
    glass.startColorB = {0.55f, 0.8f, 0.95f, 0.7f};
    glass.shape = ParticleShape::Sphere;
    glass.radius = 0.3f;
    glass.gravityModifier = 1.2f;
    glass.look = ParticleLook::Square;
    glass.colorOverLifetime = Fade(Color::White(), Color::White(), 0.9f);
    add(glass);

    ParticleSettings fire;
    fire.name = "explosion_fireball";
    fire.duration = 0.25f;
    fire.rateOverTime = 0;
    fire.bursts = {{0.0f, 26}};
    fire.startLifetime = {0.35f, 0.7f};
    fire.startSpeed = {1.0f, 4.0f};
    fire.startSize = {0.8f, 1.6f};
    fire.startColorA = {1.0f, 0.85f, 0.35f, 1};
    fire.startColorB = {1.0f, 0.45f, 0.1f, 1};
    fire.shape = ParticleShape::Sphere;
    fire.radius = 0.4f;
    fire.drag = 2.5f;
    fire.additive = true;
    // Written out instead of using Fade because it needs a third colour key: pale yellow turns
    // orange at 40% of life and dark red at the end, with alpha already at 0.8 halfway.
    fire.colorOverLifetime =
        Gradient({{{1, 1, 0.8f, 1}, 0.0f}, {{1, 0.5f, 0.1f, 1}, 0.4f}, {{0.5f, 0.1f, 0.05f, 1}, 1.0f}},
                 {{1.0f, 0.0f}, {0.8f, 0.5f}, {0.0f, 1.0f}});
    fire.sizeOverLifetime = AnimationCurve::EaseInOut(0, 0.6f, 1, 1.4f);
    add(fire);

    ParticleSettings smoke;
    smoke.name = "explosion_smoke";
    smoke.duration = 0.4f;
    smoke.rateOverTime = 0;
    // The burst waits 0.05 s, so the smoke appears just after the fireball when both start
    // together.
    smoke.bursts = {{0.05f, 16}};
    smoke.startLifetime = {1.2f, 2.2f};
    smoke.startSpeed = {0.5f, 2.0f};
    smoke.startSize = {1.0f, 1.8f};
    smoke.startRotation = {0, 360};
    smoke.rotationSpeed = {-40, 40};
    smoke.startColorA = {0.35f, 0.33f, 0.32f, 0.8f};
    smoke.startColorB = {0.55f, 0.52f, 0.5f, 0.7f};
    smoke.shape = ParticleShape::Hemisphere;
    smoke.radius = 0.6f;
    // A negative modifier turns gravity upwards: 0.08 * 9.81 is a lift of about 0.78, which drag
    // keeps to a slow rise.
    smoke.gravityModifier = -0.08f;
    smoke.drag = 1.2f;
    smoke.colorOverLifetime = Fade(Color::White(), {0.8f, 0.8f, 0.8f, 1}, 0.5f);
    smoke.sizeOverLifetime = AnimationCurve::Linear(0, 0.7f, 1, 1.8f);
    add(smoke);

    ParticleSettings sparks;
    sparks.name = "explosion_sparks";
    sparks.duration = 0.2f;
    sparks.rateOverTime = 0;
    sparks.bursts = {{0.0f, 40}};
    sparks.startLifetime = {0.4f, 0.9f};
    sparks.startSpeed = {6.0f, 12.0f};
    sparks.startSize = {0.04f, 0.08f};
    sparks.startColorA = {1.0f, 0.9f, 0.5f, 1};
    sparks.startColorB = {1.0f, 0.6f, 0.2f, 1};
    sparks.shape = ParticleShape::Sphere;
    sparks.gravityModifier = 1.0f;
    sparks.drag = 1.0f;
    sparks.additive = true;
    // Streaks are stretched along their velocity, so the high start speed also sets how long they
    // look.
    sparks.look = ParticleLook::Streak;
    sparks.colorOverLifetime = Fade(Color::White(), {1, 0.4f, 0.1f, 1});
    add(sparks);

    // Starts as a copy of the explosion sparks and keeps their lifetime, size, colours, drag and
    // streak look; a change to those above reaches this preset and the electric one too.
    ParticleSettings hit = sparks;
    hit.name = "sparks";
    hit.bursts = {{0.0f, 18}};
    hit.startSpeed = {3.0f, 7.0f};
    hit.shape = ParticleShape::Cone;
    hit.coneAngle = 40;
    add(hit);

    ParticleSettings electric = sparks;
    electric.name = "electric";
    electric.duration = 1.0f;
    electric.looping = true;
    // The inherited burst has to be cleared, or 40 extra sparks would fire at the start of each
    // one-second cycle. At 40 per second and lives of 0.08 to 0.2 s, about six are alive at a
    // time.
    electric.bursts = {};
    electric.rateOverTime = 40;
    electric.startLifetime = {0.08f, 0.2f};
    electric.startSpeed = {2.0f, 6.0f};
    electric.startSize = {0.05f, 0.1f};
    electric.startColorA = {0.6f, 0.85f, 1.0f, 1};
    electric.startColorB = {0.85f, 0.95f, 1.0f, 1};
    electric.gravityModifier = 0;
    electric.shape = ParticleShape::Sphere;
    electric.radius = 0.2f;
    electric.colorOverLifetime = Fade(Color::White(), {0.4f, 0.6f, 1.0f, 1}, 0.6f);
    add(electric);

    ParticleSettings dust;
    dust.name = "landing_dust";
    dust.duration = 0.2f;
    dust.rateOverTime = 0;
    dust.bursts = {{0.0f, 18}};
    dust.startLifetime = {0.6f, 1.1f};
    dust.startSpeed = {1.0f, 2.5f};
    dust.startSize = {0.3f, 0.6f};
    dust.startRotation = {0, 360};
    dust.startColorA = {0.85f, 0.78f, 0.66f, 0.7f};
    dust.startColorB = {0.75f, 0.68f, 0.58f, 0.6f};
    dust.shape = ParticleShape::Cone;
    // Directions lie up to 85 degrees from the upward axis, so most dust spreads out almost flat,
    // and the strong drag soon stops it.
    dust.coneAngle = 85;
    dust.radius = 0.3f;
    dust.drag = 3.0f;
    dust.colorOverLifetime = Fade(Color::White(), Color::White(), 0.4f);
    dust.sizeOverLifetime = AnimationCurve::Linear(0, 0.6f, 1, 1.6f);
    add(dust);

    ParticleSettings confetti;
    confetti.name = "confetti";
    confetti.duration = 0.3f;
    confetti.rateOverTime = 0;
    confetti.bursts = {{0.0f, 60}};
    confetti.startLifetime = {1.5f, 2.5f};
    confetti.startSpeed = {5.0f, 9.0f};
    confetti.startSize = {0.1f, 0.18f};
    confetti.startRotation = {0, 360};
    confetti.rotationSpeed = {-400, 400};
    // Each piece takes one random point on the line between these two colours, so the burst holds
    // pinks, blues and the mixes between them.
    confetti.startColorA = {1.0f, 0.3f, 0.45f, 1};
    confetti.startColorB = {0.25f, 0.75f, 1.0f, 1};
    confetti.shape = ParticleShape::Cone;
    confetti.coneAngle = 30;
    confetti.gravityModifier = 0.5f;
    confetti.drag = 1.5f;
    confetti.look = ParticleLook::Square;
    confetti.colorOverLifetime = Fade(Color::White(), Color::White(), 0.9f);
    add(confetti);

    ParticleSettings feathers;
    feathers.name = "feathers";
    feathers.duration = 0.2f;
    feathers.rateOverTime = 0;
    feathers.bursts = {{0.0f, 16}};
    feathers.startLifetime = {1.5f, 2.5f};
    feathers.startSpeed = {1.5f, 3.5f};
    feathers.startSize = {0.15f, 0.3f};
    feathers.startRotation = {0, 360};
    feathers.rotationSpeed = {-120, 120};
    feathers.startColorA = {1.0f, 1.0f, 0.97f, 1};
    feathers.startColorB = {0.92f, 0.9f, 0.86f, 1};
    feathers.shape = ParticleShape::Sphere;
    feathers.radius = 0.2f;
    // Weak gravity against strong drag gives a slow drift: the fall settles near 0.12 * 9.81 /
    // 2.5, about 0.47 units per second.
    feathers.gravityModifier = 0.12f;
    feathers.drag = 2.5f;
    feathers.look = ParticleLook::Feather;
    feathers.colorOverLifetime = Fade(Color::White(), Color::White(), 0.85f);
    add(feathers);
    return t;
}

// Built on the first call and kept until the program ends, so references handed out by Get stay
// valid.
const std::map<std::string, ParticleSettings>& Table() {
    static const std::map<std::string, ParticleSettings> table = Build();
    return table;
}

// Destroys its object once every particle system below it has finished.
class EffectLifetime : public Component {
  public:
    // The search has to include the object itself, because a single-part effect keeps its system
    // there and not on a child.
    void Update() override {
        for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>())
            if (p->IsAlive()) return;
        world().Destroy(&gameObject());
    }
};

}  // namespace

const ParticleSettings& ParticlePresets::Get(const std::string& name) {
    auto& t = Table();
    if (auto it = t.find(name); it != t.end()) return it->second;
    static std::set<std::string> warned;
    if (warned.insert(name).second) log::Warning("Particle effect '{}' does not exist; using 'impact'", name);
    // The fallback must stay in the table: at() throws if the "impact" preset is removed or
    // renamed.
    return t.at("impact");
}

bool ParticlePresets::Exists(const std::string& name) {
    // "explosion" has no entry of its own, only its three parts. Names leaves it out, and Get
    // would answer it with the fallback.
    return Table().count(name) != 0 || name == "explosion";
}

std::vector<std::string> ParticlePresets::Names() {
    std::vector<std::string> out;
    for (auto& [n, s] : Table()) out.push_back(n);
    return out;
}

GameObject* ParticlePresets::SpawnEffect(World& world, const std::string& name, const Vec3& position,
                                         bool looping) {
    GameObject* root = world.CreateGameObject("FX " + name);
    root->transform().SetPosition(position);
    std::vector<std::string> parts;
    if (name == "explosion")
        parts = {"explosion_smoke", "explosion_fireball", "explosion_sparks"};
    else
        parts = {name};
    for (const std::string& part : parts) {
        // A lone part lives on the root; several parts each need a child, since every system has
        // its own settings and material.
        GameObject* holder = parts.size() == 1 ? root : world.CreateGameObject(part, &root->transform());
        if (holder != root) holder->transform().SetLocalPosition(Vec3(0.0f));
        auto* ps = holder->AddComponent<ParticleSystem>();
        ParticleSettings s = Get(part);
        if (looping) {
            // One-shot effects loop at a calm pace rather than bursting every few frames.
            s.looping = true;
            // An impact of 0.3 s then bursts every 1.6 s.
            s.duration = std::max(s.duration, 1.6f);
        }
        // Configure comes first so that Play samples the start delay from these settings; if the
        // system is already playing, Play does nothing.
        ps->Configure(s);
        ps->Play();
    }
    if (!looping) root->AddComponent<EffectLifetime>();
    return root;
}

}  // namespace eng
