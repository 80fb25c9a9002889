/*
 * Gives asset and template tests a set of components, records and data assets to load into, along
 * with their registration. RegisterTestTypes ties field names to struct members, so that data can
 * fill the structs and a test can compare the result with their defaults. The type registry, the
 * layer names and the Order log are shared beyond a single test, so AssetsTest sets them up in its
 * constructor and resets the layers in its destructor.
 */
#pragma once
// Test types registered with the type registry, and a fixture with an asset service over the test data.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "tests/support/EngineTest.h"

namespace assets_test {

enum class Mode { Mix = 0, Repeat = 1 };

struct Inner {
    int count = 0;
    std::string label = "none";
};

struct ProbeSettings : eng::DataAsset {
    float bulletSpeed = 10.0f;
    eng::Vec2 bulletSens{1.0f, 1.0f};
    eng::LayerMask hitLayer;
    std::vector<int> kioskLevelsNumbers;
    std::vector<Inner> inners;
    std::string gameURL = "none";
    eng::WeakRef<eng::GameObject> object;  // refused in data assets
};

struct EnemyPreset {
    std::vector<eng::AssetRef<eng::Template>> enemyPrefabs;
};

struct PresetSettings : eng::DataAsset {
    // Loading this goes through a list of records that each hold a list of template references, so
    // nesting is covered as well as single fields.
    std::vector<EnemyPreset> levelSettings;
};

// Holds one field of every supported kind, each with a distinctive default.
struct Probe : eng::Component {
    bool b = false;
    // With defaults such as 7, 2.5 and 9, a field the data leaves alone can be told from one that
    // was read as zero.
    int8_t i8 = 7;
    uint16_t u16 = 7;
    int i = 7;
    int64_t i64 = 7;
    float f = 2.5f;
    float speed = 3.0f;  // bounded to 0.5..100
    double d = 2.5;
    std::string s = "default";
    Mode mode = Mode::Mix;
    eng::Vec2 v2{9.0f};
    eng::Vec3 v3{9.0f};
    eng::Vec4 v4{9.0f};
    eng::Quat q{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Color c{0.5f, 0.5f, 0.5f, 0.5f};
    eng::AnimationCurve curve = eng::AnimationCurve::Constant(0, 1, 9);
    eng::Gradient gradient;
    eng::LayerMask mask{0x1u};
    // Braces make this one element of value 7, not seven elements.
    std::vector<int> ints{7};
    // The maps start with an entry, so a test can tell whether loading replaces the content or
    // adds to it.
    std::map<std::string, float> floats{{"default", 7.0f}};
    std::unordered_map<std::string, int> umap{{"default", 7}};
    Inner inner;
    std::vector<Inner> inners;
    eng::AssetRef<ProbeSettings> settings;
};

// Declared ahead because Aimer refers to Marker before its definition.
struct Marker;

// Records, in Awake, whether its references were already set.
struct Aimer : eng::Component {
    eng::WeakRef<eng::Transform> target;
    Marker* body = nullptr;
    eng::WeakRef<eng::GameObject> self;
    std::vector<eng::WeakRef<Marker>> markers;
    bool awakeSawRefs = false;
    // Starts as true, so a false value shows that Awake really ran. It also turns false when body
    // is null, so it means something only together with awakeSawRefs.
    bool awakeSawMarkerAwake = true;
    void Awake() override;
};

struct Marker : eng::Component {
    int id = 0;
    bool awoken = false;
    void Awake() override { awoken = true; }
};

// Defined after Marker because it reads body->awoken, and inline because several source files may
// include this header.
inline void Aimer::Awake() {
    // The size is checked before the elements: && stops there for a list that was not filled,
    // where markers[0] would be undefined.
    awakeSawRefs = target && body && self && markers.size() == 2 && markers[0] && markers[1];
    // Awake of a later object must not have run yet: everything is set first, then created in order.
    awakeSawMarkerAwake = body && body->awoken;
}

struct Enemy : eng::Component {
    int health = 1;
    float speed = 1.0f;
};

struct Gun : eng::Component {
    int ammo = 1;
};

struct Squad : eng::Component {
    // A raw component pointer beside a weak object reference, so both forms of reference are
    // filled from data in one component.
    Gun* leaderGun = nullptr;
    eng::WeakRef<eng::GameObject> leader;
};

struct Spawner : eng::Component {
    eng::AssetRef<eng::Template> prefab;
};

// Appends its label to a shared log in Awake (creation order).
struct Order : eng::Component {
    std::string label;
    static std::vector<std::string>& Log() {
        // One log serves the whole process and outlives the world whose objects wrote to it, so
        // AssetsTest clears it before each test.
        static std::vector<std::string> log;
        return log;
    }
    void Awake() override { Log().push_back(label); }
};

// Runs for each AssetsTest on the same shared registry, so registering a type again must be
// accepted. A member needs a Field line to be known by name; results such as Marker::awoken have
// none and are set by code alone.
inline void RegisterTestTypes(eng::TypeRegistry& r) {
    // The enum and the plain records come first, ahead of the types whose fields hold them.
    r.Enum<Mode>({{"Mix", Mode::Mix}, {"Repeat", Mode::Repeat}});
    r.Record<Inner>("Inner").Field("count", &Inner::count).Field("label", &Inner::label);
    r.Record<EnemyPreset>("EnemyPreset").Field("enemyPrefabs", &EnemyPreset::enemyPrefabs);
    r.Asset<ProbeSettings>("ProbeSettings")
        .Field("bulletSpeed", &ProbeSettings::bulletSpeed)
        .Field("bulletSens", &ProbeSettings::bulletSens)
        .Field("hitLayer", &ProbeSettings::hitLayer)
        .Field("kioskLevelsNumbers", &ProbeSettings::kioskLevelsNumbers)
        .Field("inners", &ProbeSettings::inners)
        .Field("gameURL", &ProbeSettings::gameURL)
        .Field("object", &ProbeSettings::object);
    r.Asset<PresetSettings>("PresetSettings").Field("levelSettings", &PresetSettings::levelSettings);
    // Only speed carries bounds, 0.5 to 100, and its default of 3 lies inside them.
    r.Component<Probe>("Probe")
        .Field("b", &Probe::b)
        .Field("i8", &Probe::i8)
        .Field("u16", &Probe::u16)
        .Field("i", &Probe::i)
        .Field("i64", &Probe::i64)
        .Field("f", &Probe::f)
        .Field("speed", &Probe::speed, {0.5, 100.0})
        .Field("d", &Probe::d)
        .Field("s", &Probe::s)
        .Field("mode", &Probe::mode)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("v4", &Probe::v4)
        .Field("q", &Probe::q)
        .Field("c", &Probe::c)
        .Field("curve", &Probe::curve)
        .Field("gradient", &Probe::gradient)
        .Field("mask", &Probe::mask)
        .Field("ints", &Probe::ints)
        .Field("floats", &Probe::floats)
        .Field("umap", &Probe::umap)
        .Field("inner", &Probe::inner)
        .Field("inners", &Probe::inners)
        .Field("settings", &Probe::settings);
    r.Component<Aimer>("Aimer")
        .Field("target", &Aimer::target)
        .Field("body", &Aimer::body)
        .Field("self", &Aimer::self)
        .Field("markers", &Aimer::markers);
    r.Component<Marker>("Marker").Field("id", &Marker::id);
    r.Component<Enemy>("Enemy").Field("health", &Enemy::health).Field("speed", &Enemy::speed);
    r.Component<Gun>("Gun").Field("ammo", &Gun::ammo);
    r.Component<Squad>("Squad").Field("leaderGun", &Squad::leaderGun).Field("leader", &Squad::leader);
    r.Component<Spawner>("Spawner").Field("prefab", &Spawner::prefab);
    r.Component<Order>("Order").Field("label", &Order::label);
}

inline std::filesystem::path DataDir() {
    // SLOWSHOT_TESTS_DIR is a macro that the build of the including target has to define as a path
    // string.
    return (std::filesystem::path(SLOWSHOT_TESTS_DIR) / "engine/assets") / "data";
}

class AssetsTest : public testing_support::EngineTest {
protected:
    AssetsTest() {
        RegisterTestTypes(eng::TypeRegistry::Shared());
        // Layer names are global state, so the destructor puts the defaults back and later tests
        // do not inherit these two.
        eng::Layers::SetName(8, "Player");
        eng::Layers::SetName(9, "Enemy");
        Order::Log().clear();
    }
    ~AssetsTest() override { eng::Layers::ResetToDefaults(); }

    // Initialised before the constructor body runs, so the service exists before the test types
    // are registered. Loading that needs those types has to wait for the test itself.
    eng::Assets& assets = engine.AddModule<eng::Assets>(DataDir());
};

// The path of `go`'s child named by a slash path, or null.
inline eng::GameObject* Child(eng::GameObject* go, const std::string& path) {
    // A null go and a path that is not found both end in null, so lookups can be chained and
    // checked once at the end.
    eng::Transform* t = go ? go->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

}  // namespace assets_test
