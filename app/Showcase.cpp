/*
 * Fills a world with one fixed scene of props, figures, effects and decals, and returns the
 * places, sizes and colours needed to find some of them in a rendered picture. BuildShowcase runs
 * the helpers in an order that matters: the camera comes first because the effects code aims its
 * board at it, and the wall exists before the splat is attached to it. After the build, small
 * components defined here do the per-frame work. The orbit and the worm's bend are computed from
 * world time alone, so they hold no state between frames.
 */
#include "app/Showcase.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/ShowcaseEffects.h"
#include "characters/HumanoidBuilder.h"
#include "characters/HumanoidClips.h"
#include "effects/BulletDecals.h"
#include "effects/DecalsManager.h"
#include "effects/VoxelTarget.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticlePresets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace app {
namespace {

using eng::Color;
using eng::GameObject;
using eng::Material;
using eng::MaterialPtr;
using eng::Vec3;

// Circles its object around a centre (the trail's comet).
class Orbit : public eng::Component {
public:
    Vec3 centre{0.0f};
    float radius = 1.0f;
    float speed = 2.0f;  // radians a second
    void Update() override {
        // The angle comes from total time rather than summed steps, so the path does not drift
        // with the frame rate. At speed 2 a lap takes about 3.14 s. Height uses twice the angle,
        // so the object bobs 0.3 up and down twice a lap.
        const float a = static_cast<float>(world().time().time()) * speed;
        transform().SetPosition(centre +
                                Vec3(std::cos(a) * radius, std::sin(a * 2.0f) * 0.3f, std::sin(a) * radius));
    }
};

// Bends the worm's upper bone back and forth.
class Wiggle : public eng::Component {
public:
    eng::WeakRef<eng::Transform> bone;
    void Update() override {
        // The null test covers a bone that is unset or already destroyed. The swing is 40 degrees
        // either way about z and repeats about every 3.14 s.
        if (eng::Transform* b = bone.get())
            b->SetLocalRotation(
                eng::Euler(0.0f, 0.0f, std::sin(static_cast<float>(world().time().time()) * 2.0f) * 40.0f));
    }
};

// Each call makes a new material, so changing one result leaves the others alone. Callers that
// want to share a material keep the pointer, as the rocks do.
MaterialPtr Lit(Color c) {
    auto m = std::make_shared<Material>("Slowshot/Lit");
    m->SetColor(c);
    return m;
}

// Creates an object with a mesh and one material, and returns it so that callers can add to it or
// parent it. Angles are in degrees.
GameObject* Prop(eng::World& w, const char* name, eng::MeshPtr mesh, MaterialPtr mat, Vec3 pos,
                 Vec3 scale = Vec3(1.0f), Vec3 euler = Vec3(0.0f)) {
    GameObject* g = w.CreateGameObject(name);
    g->transform().SetPosition(pos);
    g->transform().SetLocalScale(scale);
    g->transform().SetEulerAngles(euler);
    g->AddComponent<eng::MeshFilter>()->mesh = std::move(mesh);
    g->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::move(mat));
    return g;
}

void Tree(eng::World& w, Vec3 at, float h) {
    // These four are made on the first call and shared by every tree, so a change to one of them
    // shows on all trees.
    static const auto trunk = eng::Mesh::Cylinder(0.12f, 1.0f, 6);
    static const auto crown = eng::Mesh::Sphere(0.5f, 7, 5);
    static const auto bark = Lit({0.45f, 0.30f, 0.20f, 1});
    static const auto leaves = Lit({0.36f, 0.66f, 0.34f, 1});
    // The trunk mesh is one unit tall: scaling it by h makes it h tall, and raising it by half of
    // h puts its foot at `at`.
    GameObject* t = Prop(w, "Tree", trunk, bark, at + Vec3(0, 0.5f * h, 0), Vec3(1, h, 1));
    Prop(w, "Crown", crown, leaves, at + Vec3(0, h + 0.45f, 0), Vec3(1.5f, 1.7f, 1.5f))
        ->transform()
        .SetParent(&t->transform());
}

// A cylinder of two bones (the lower half follows bone 0, the upper half bone 1, blended in the middle).
eng::MeshPtr WormMesh() {
    auto m = std::make_shared<eng::MeshData>(*eng::Mesh::Cylinder(0.22f, 2.0f, 10));
    // Re-cut the side into rings so it can bend smoothly.
    eng::MeshData rings;
    // Eight bands need nine rings. Each ring has eleven vertices for ten segments, because the
    // last repeats the position of the first with u = 1 so that the texture can close around the
    // tube. Only the side is built; the ends stay open.
    const int segments = 10, bands = 8;
    for (int r = 0; r <= bands; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float y = 2.0f * static_cast<float>(r) / bands;
            const float a = static_cast<float>(s) / segments * 6.2831853f;
            rings.positions.push_back({std::sin(a) * 0.22f, y, std::cos(a) * 0.22f});
            rings.normals.push_back({std::sin(a), 0, std::cos(a)});
            rings.uvs.push_back({static_cast<float>(s) / segments, y / 2.0f});
            rings.colors.push_back(Color::Lerp({0.95f, 0.55f, 0.6f, 1}, {1.0f, 0.8f, 0.45f, 1}, y / 2.0f));
            eng::BoneWeight bw;
            // Share of bone 1, rising from 0 at y = 0.6 to 1 at y = 1.4. The ring at y = 0.75 gets
            // 0.1875, the middle ring at y = 1 gets 0.5, and the two weights add up to 1 on every
            // ring.
            const float t = std::clamp((y - 0.6f) / 0.8f, 0.0f, 1.0f);
            bw.bone = {0, 1, 0, 0};
            bw.weight = {1.0f - t, t, 0, 0};
            rings.boneWeights.push_back(bw);
        }
    const uint32_t stride = segments + 1;
    for (int r = 0; r < bands; ++r)
        for (int s = 0; s < segments; ++s) {
            // Index of the quad's lower corner, following the push order above. For r = 1 and s =
            // 2 it is 13, and the quad is 13, 14, 25, 24.
            const uint32_t a = static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            const Vec3 out = rings.normals[a];
            eng::AddOrientedTriangle(rings, a, a + 1, a + stride + 1, out);
            eng::AddOrientedTriangle(rings, a, a + stride + 1, a + stride, out);
        }
    // Each bind pose takes a vertex from mesh space to its bone's space at rest. Bone 1 rests one
    // unit up, hence the shift by -1: a vertex at y = 1.5 lies 0.5 above it. This must agree with
    // the local position given to Bone1 in SkinnedAndMovingThings, or the worm is distorted even
    // at rest.
    rings.bindPoses = {eng::Mat4(1.0f), glm::translate(eng::Mat4(1.0f), Vec3(0, -1, 0))};
    rings.name = "Worm";
    // The vertex arrays were filled directly, so the bounds are worked out only now that all
    // positions are in.
    rings.RecalculateBounds();
    rings.MarkChanged();
    *m = std::move(rings);
    return m;
}

// A procedural character, posed by its animator in `state`.
void Character(eng::World& w, const char* name, const HumanoidStyle& style, const Color& shirt,
               const char* controller, const char* state, const Vec3& at, float yaw) {
    GameObject* g = w.CreateGameObject(name);
    g->transform().SetPosition(at);
    g->transform().SetEulerAngles({0.0f, yaw, 0.0f});
    HumanoidRig rig = HumanoidBuilder::Build(*g, style);
    auto* smr = g->AddComponent<eng::SkinnedMeshRenderer>();
    smr->sharedMesh = rig.mesh;
    // The mesh's bone weights refer to bones by their index in this list, so the order of boneList
    // must be kept.
    for (eng::Transform* b : rig.boneList) smr->bones.emplace_back(b);
    smr->rootBone = &g->transform();
    std::vector<MaterialPtr> materials;
    // One material per slot, in slot order. The body slot takes the shirt colour; the others take
    // the rig's colour at the same index.
    for (size_t i = 0; i < rig.materialSlots.size(); ++i)
        materials.push_back(Lit(rig.materialSlots[i] == humanoid::kSlotBody ? shirt : rig.slotColors[i]));
    smr->SetSharedMaterials(std::move(materials));
    // Loaded on the first call and reused for the later characters.
    static const eng::ClipLibrary clips = HumanoidClips::LibraryWithAssets();
    auto* animator = g->AddComponent<eng::Animator>();
    animator->SetAvatar(HumanoidBuilder::Avatar());
    // The controller is set before Play, since `state` names one of its states.
    animator->SetController(HumanoidClips::LoadController(controller, clips));
    animator->Play(state);
}

// The camera looking over the scene from behind the figures, and the sun.
void CameraAndSun(eng::World& w) {
    // This has to stay the first camera made: BuildEffectsShowcase turns its snapshot board
    // towards the first one it finds.
    GameObject* cam = w.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<eng::Camera>();
    camera->fieldOfView = 55.0f;
    camera->farClipPlane = 200.0f;
    cam->transform().SetPosition({0.0f, 7.5f, -8.5f});
    cam->transform().LookAt(Vec3(0.0f, 0.6f, 3.5f));

    GameObject* sun = w.CreateGameObject("Sun");
    sun->transform().SetEulerAngles({48.0f, -35.0f, 0.0f});
    sun->AddComponent<eng::Light>();
}

// The skinned worm, the aimed path, the comet with its trail and a cloud.
void SkinnedAndMovingThings(eng::World& w) {
    // The skinned worm: two bones, the upper one bending.
    GameObject* worm = w.CreateGameObject("SkinnedWorm");
    worm->transform().SetPosition({2.7f, 0.0f, 1.6f});
    GameObject* bone0 = w.CreateGameObject("Bone0", &worm->transform());
    GameObject* bone1 = w.CreateGameObject("Bone1", &bone0->transform());
    // Halfway up the two-unit mesh, matching the bind pose of bone 1 in WormMesh.
    bone1->transform().SetLocalPosition({0, 1, 0});
    auto* smr = worm->AddComponent<eng::SkinnedMeshRenderer>();
    smr->sharedMesh = WormMesh();
    // The order matches the indices in the weights: 0 is the lower bone, 1 the upper.
    smr->bones = {&bone0->transform(), &bone1->transform()};
    smr->rootBone = &bone0->transform();
    smr->SetSharedMaterial(Lit(Color::White()));
    worm->AddComponent<Wiggle>()->bone = &bone1->transform();

    // The aimed path: a line curving from the gunner forward.
    GameObject* aim = w.CreateGameObject("AimLine");
    auto* line = aim->AddComponent<eng::LineRenderer>();
    std::vector<Vec3> pts;
    // 25 points with t from 0 to 1. Depth runs evenly from -2.5 to 5.5, while height climbs from
    // 0.35 and levels off at 1.15 at the far end. At t = 0.5 the point is at height 0.95 and depth
    // 1.5.
    for (int i = 0; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24.0f;
        pts.push_back({std::sin(t * 2.4f) * 1.1f - 0.2f, 0.35f + t * 1.6f - t * t * 0.8f, -2.5f + t * 8.0f});
    }
    line->SetPositions(pts);
    line->widthMultiplier = 0.09f;
    // The curve scales widthMultiplier, so the line narrows from 0.09 to about 0.03.
    line->widthCurve = eng::AnimationCurve::Linear(0, 1, 1, 0.35f);
    line->colorGradient =
        eng::Gradient({{Color::White(), 0}, {{0.3f, 0.9f, 1.0f, 1}, 1}}, {{1, 0}, {0.3f, 1}});

    GameObject* comet =
        Prop(w, "Comet", eng::Mesh::Sphere(0.12f, 8, 6), Lit({1.0f, 0.9f, 0.5f, 1}), {0, 2, 2});
    // Lit made this material for the comet alone, so the glow does not spread to other props.
    comet->GetComponent<eng::MeshRenderer>()->sharedMaterial()->SetColor("_EmissionColor",
                                                                         {0.6f, 0.45f, 0.1f, 1});
    // Orbit sets the position outright in each Update, so the place given to Prop above holds only
    // until the first one.
    auto* orbit = comet->AddComponent<Orbit>();
    orbit->centre = {0.2f, 2.2f, 2.5f};
    orbit->radius = 1.3f;
    auto* trail = comet->AddComponent<eng::TrailRenderer>();
    trail->time = 0.6f;
    trail->widthMultiplier = 0.16f;
    // The trail tapers to zero width, and its gradient fades to zero alpha, so it ends without a
    // visible edge.
    trail->widthCurve = eng::AnimationCurve::Linear(0, 1, 1, 0);
    trail->colorGradient =
        eng::Gradient({{{1, 0.9f, 0.5f, 1}, 0}, {{1, 0.4f, 0.2f, 1}, 1}}, {{1, 0}, {0, 1}});

    auto* cloud = w.CreateGameObject("Cloud");
    cloud->transform().SetPosition({-3.0f, 7.5f, 20.0f});
    auto* bb = cloud->AddComponent<eng::Billboard>();
    bb->size = {6.0f, 2.6f};
    bb->color = {1, 1, 1, 0.85f};
}

// The three figures, each posed by its animator, and the game's particle effects, looping.
void FiguresAndEffects(eng::World& w) {
    Character(w, "Gunner", {}, {0.95f, 0.55f, 0.15f, 1}, "gunner", "run", {-3.3f, 0.0f, -1.2f}, 30.0f);
    Character(w, "Enemy", {1.85f, 1.2f}, {0.75f, 0.2f, 0.2f, 1}, "enemy", "shoot_idle", {0.4f, 0.0f, -2.2f},
              180.0f);
    Character(w, "Hostage", {1.65f, 0.9f}, {0.3f, 0.55f, 0.9f, 1}, "hostage", "idle", {3.3f, 0.0f, -1.6f},
              200.0f);

    eng::ParticlePresets::SpawnEffect(w, "explosion", {2.6f, 0.6f, 8.5f}, true);
    eng::ParticlePresets::SpawnEffect(w, "confetti", {-2.3f, 0.2f, 5.5f}, true);
    eng::ParticlePresets::SpawnEffect(w, "electric", {1.5f, 1.35f, 0.2f}, true);
    eng::ParticlePresets::SpawnEffect(w, "feathers", {-0.6f, 2.6f, 5.0f}, true);
    eng::ParticlePresets::SpawnEffect(w, "landing_dust", {-1.6f, 0.05f, -1.2f}, true);
}

// Paints its splat on the first frame, when the renderer can paint.
class ShowcaseSplat : public eng::Component {
public:
    eng::WeakRef<eng::RenderComponent> wall;
    Vec3 at{0.0f};
    float halfSize = 0.5f;
    bool painted = false;

    void Update() override {
        if (painted) return;
        // Set before the lookups, so there is a single attempt: if the wall is gone or nothing can
        // be painted, later frames do not try again.
        painted = true;
        eng::RenderComponent* r = wall.get();
        // Looked up on this component's own object, so BulletDecals has to be added to the same
        // one, as VoxelsAndDecals does.
        auto* decals = gameObject().GetComponent<BulletDecals>();
        if (r && decals)
            decals->PaintOn(*r, BulletDecals::SplatImage(), at, {0, 0, -1}, decals->bloodColor, halfSize,
                            true);
    }
};

// A voxel figure in front of the props (clear of the drawn path), idling, and a blood splat on the wall.
void VoxelsAndDecals(eng::World& w, ShowcaseInfo& info, GameObject& wall) {
    // The info is filled in first and the figure is set up from it, so the reported place and
    // height are the ones used.
    info.voxelFigureFeet = {-1.2f, 0.0f, -1.2f};
    info.voxelFigureHeight = 1.5f;
    GameObject* figure = w.CreateGameObject("VoxelFigure");
    figure->transform().SetPosition(info.voxelFigureFeet);
    figure->transform().SetEulerAngles({0.0f, 200.0f, 0.0f});
    auto* target = figure->AddComponent<VoxelTarget>();
    target->height = info.voxelFigureHeight;
    target->voxelSize = 0.06f;
    target->color = {0.95f, 0.55f, 0.15f, 1};

    GameObject* decals = w.CreateGameObject("Decals");
    decals->AddComponent<DecalsManager>()->texelsPerMeter = 128;
    decals->AddComponent<BulletDecals>();
    auto* splat = decals->AddComponent<ShowcaseSplat>();
    splat->wall = wall.GetComponent<eng::RenderComponent>();
    info.splatHalfSize = 0.55f;
    // The wall is 0.3 thick and not rotated, so -0.15 in z reaches its front face. With the wall
    // centred at (0.3, 1.0, 6.5) the splat lies at (-0.3, 1.1, 6.35), and its half size of 0.55
    // keeps it inside the wall's edges. Turning or resizing the wall means changing this offset.
    info.splatCenter = wall.transform().position() + Vec3(-0.6f, 0.1f, -0.15f);
    splat->at = info.splatCenter;
    splat->halfSize = info.splatHalfSize;
}

}  // namespace

ShowcaseInfo BuildShowcase(eng::World& w) {
    ShowcaseInfo info;
    // Lives until the function returns, so everything created below, helpers included, falls
    // within one batch.
    eng::World::CreationBatch batch(w);

    CameraAndSun(w);

    Prop(w, "Ground", eng::Mesh::Plane({80, 80}, 1), Lit({0.62f, 0.76f, 0.47f, 1}), {0, 0, 10});
    // A sandy bank under the water.
    Prop(w, "Sand", eng::Mesh::Box({9, 0.1f, 7}), Lit({0.86f, 0.78f, 0.58f, 1}), {0, -0.02f, 11.5f});

    info.redCubeCenter = {-1.6f, 0.5f, -0.2f};
    Prop(w, "RedCube", eng::Mesh::Box(), Lit(Color::Red()), info.redCubeCenter, Vec3(1.0f), {0, 20, 0});

    // The outline: two extra materials appended after the body's.
    info.outlinedCenter = {1.5f, 0.6f, 0.2f};
    info.outlinedRadius = 0.45f;
    GameObject* barrel = Prop(w, "OutlinedBarrel", eng::Mesh::Cylinder(info.outlinedRadius, 1.2f, 14),
                              Lit({0.22f, 0.62f, 0.66f, 1}), info.outlinedCenter);
    auto* br = barrel->GetComponent<eng::MeshRenderer>();
    br->AddMaterial(std::make_shared<Material>("Slowshot/OutlineMask"));
    auto fill = std::make_shared<Material>("Slowshot/OutlineFill");
    // Colour and width come from the defaults in ShowcaseInfo, so the caller gets back the values
    // the material was given.
    fill->SetColor(info.outlineColor);
    fill->SetFloat("_OutlineWidth", info.outlineWidth);
    br->AddMaterial(fill);

    // The height is derived from the position, so trees differ but stay the same on each run. It
    // lies from 1.2 up to just under 1.8: the first tree has |-5.1 + 4.5| = 0.6, which gives 1.38.
    for (Vec3 at : {Vec3(-3.0f, 0, 4.5f), Vec3(3.2f, 0, 5.5f), Vec3(-3.8f, 0, 9.0f), Vec3(4.2f, 0, 12.0f),
                    Vec3(-1.5f, 0, 17.0f), Vec3(2.0f, 0, 19.0f)})
        Tree(w, at, 1.2f + 0.3f * std::fmod(std::abs(at.x * 1.7f + at.z), 2.0f));
    auto rockMat = Lit({0.62f, 0.6f, 0.62f, 1});
    auto rock = eng::Mesh::Sphere(0.5f, 6, 4);
    Prop(w, "Rock", rock, rockMat, {-2.4f, 0.2f, 1.8f}, {1.1f, 0.6f, 0.9f}, {0, 30, 0});
    Prop(w, "Rock", rock, rockMat, {2.8f, 0.15f, 3.2f}, {0.7f, 0.45f, 0.8f}, {0, 70, 0});

    auto grayMat = Lit({1.0f, 0.45f, 0.2f, 1});
    grayMat->SetFloat("_Grayscale", 3.0f);
    Prop(w, "GrayscaleCrate", eng::Mesh::Box({0.8f, 0.8f, 0.8f}), grayMat, {-0.3f, 0.4f, 3.4f}, Vec3(1.0f),
         {0, -15, 0});
    auto burnMat = std::make_shared<Material>("Slowshot/Burned");
    burnMat->SetColor(Color{0.8f, 0.6f, 0.35f, 1});
    burnMat->SetFloat("_Burn", 0.85f);
    Prop(w, "BurnedCrate", eng::Mesh::Box({0.8f, 0.8f, 0.8f}), burnMat, {1.3f, 0.4f, 3.6f}, Vec3(1.0f),
         {0, 25, 0});
    // A decal colour map: a splash painted into a texture over the crate's main colour.
    auto decal = std::make_shared<eng::Image>(64, 64, Color::Clear());
    decal->name = "Splash";
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Offset from pixel (30, 34), as a fraction of the image's 64 pixels.
            const float dx = (x - 30) / 64.0f, dy = (y - 34) / 64.0f;
            // The sine stretches the distance by 0.75 to 1.25 around the circle, which gives the
            // splash seven lobes. With the limit of 0.3 its edge lies between 0.24 and 0.4 of the
            // image, about 15 to 26 pixels, so it never reaches the border. Pixels outside keep
            // the clear colour.
            const float r =
                std::sqrt(dx * dx + dy * dy) * (1.0f + 0.25f * std::sin(std::atan2(dy, dx) * 7.0f));
            if (r < 0.3f) decal->SetPixel(x, y, {0.55f, 0.05f, 0.08f, 1.0f});
        }
    // Called once, after the last pixel is written.
    decal->MarkChanged();
    auto decalMat = std::make_shared<Material>("Slowshot/DecalColorMap");
    decalMat->SetColor(Color{0.92f, 0.88f, 0.8f, 1});
    decalMat->SetTexture("_DecalColorMap", decal);
    Prop(w, "DecalCrate", eng::Mesh::Box({0.9f, 0.9f, 0.9f}), decalMat, {-0.2f, 0.45f, 1.0f}, Vec3(1.0f),
         {0, 10, 0});

    // The pane's colour is mostly transparent, and its shadow is switched off so that it does not
    // darken the props like a solid slab.
    auto glass = std::make_shared<Material>("Slowshot/Glass");
    glass->SetColor(Color{0.7f, 0.9f, 1.0f, 0.22f});
    Prop(w, "GlassPane", eng::Mesh::Box({1.4f, 1.8f, 0.06f}), glass, {-1.3f, 0.9f, 2.3f}, Vec3(1.0f),
         {0, -20, 0})
        ->GetComponent<eng::MeshRenderer>()
        ->castShadows = false;

    // The water lies at height 0.08, just above the top of the sand at 0.03, which is itself above
    // the ground at 0. These gaps keep the flat surfaces from flickering through each other. The
    // sand is one unit larger each way, leaving a rim of 0.5 around the water.
    auto water = std::make_shared<Material>("Slowshot/Water");
    water->SetColor(Color{0.3f, 0.75f, 0.85f, 0.7f});
    water->SetColor("_DeepColor", {0.05f, 0.25f, 0.45f, 1});
    Prop(w, "Water", eng::Mesh::Plane({8, 6}, 32), water, {0, 0.08f, 11.5f});

    // Kept in a variable because VoxelsAndDecals needs the wall for the splat.
    GameObject* wall =
        Prop(w, "Wall", eng::Mesh::Box({3.0f, 2.0f, 0.3f}), Lit({0.9f, 0.82f, 0.7f, 1}), {0.3f, 1.0f, 6.5f});
    auto xray = std::make_shared<Material>("Slowshot/XRay");
    xray->SetColor(Color{0.3f, 0.8f, 1.0f, 1});
    // The wall's back face is at z = 6.65 and the capsule begins at 7.25, so the ghost stands
    // clear behind it.
    Prop(w, "XRayGhost", eng::Mesh::Capsule(0.35f, 1.6f, 12, 6), xray, {0.3f, 0.9f, 7.6f});

    SkinnedAndMovingThings(w);
    FiguresAndEffects(w);
    // Needs the camera from CameraAndSun to exist already.
    info.effects = BuildEffectsShowcase(w);
    VoxelsAndDecals(w, info, *wall);
    return info;
}

}  // namespace app
