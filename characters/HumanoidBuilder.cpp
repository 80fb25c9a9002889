// Procedural humanoid body. The mesh is assembled from swept profiles: a profile is a list of rings (position
// along an axis, radius), capped with quarter circles so every part is closed and round. Rings are elliptical
// (per-part squash) so the torso is wider than deep and hands are flat. Weights are a function of where a
// vertex sits along its part's bone: the middle belongs to the bone, the last fifth blends towards the child
// bone and the first fifth towards the parent, meeting at 50/50 on the joint, so neighbouring parts deform
// alike there.
#include "characters/HumanoidBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include <nlohmann/json.hpp>

#include "characters/HumanoidBones.h"
#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"
#include "engine/render/Skinning.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace {

using eng::BoneWeight;
using eng::Color;
using eng::ComputeSkinMatrices;
using eng::GameObject;
using eng::kForward;
using eng::kRight;
using eng::Mat4;
using eng::MeshData;
using eng::Transform;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;
namespace log = eng::log;

}  // namespace

namespace {

using namespace humanoid;
constexpr float kPi = std::numbers::pi_v<float>;

enum Slot { kSkin = 0, kBody = 1, kLegs = 2, kFace = 3, kEyes = 4, kHair = 5 };

int BoneIndex(const char* name) {
    for (size_t i = 0; i < kAllBones.size(); ++i)
        if (std::string_view(kAllBones[i]) == name) return static_cast<int>(i);
    assert(false && "every humanoid bone name is in kAllBones");
    return 0;
}

BoneWeight Weights(std::initializer_list<std::pair<int, float>> in) {
    BoneWeight w;
    w.weight = {0, 0, 0, 0};
    int k = 0;
    float total = 0.0f;
    for (auto [b, v] : in) {
        if (v <= 0.0f || k == 4) continue;
        w.bone[static_cast<size_t>(k)] = static_cast<uint16_t>(b);
        w.weight[static_cast<size_t>(k)] = v;
        total += v;
        ++k;
    }
    if (total <= 0.0f) return BoneWeight{};
    for (auto& v : w.weight) v /= total;
    return w;
}

// Weight along a bone part: s in [0,1] from the bone's joint to its child's (caps go beyond).
BoneWeight Segment(int parent, int bone, int child, float s) {
    const float wp = parent >= 0 ? 0.5f * std::clamp(1.0f - s / 0.2f, 0.0f, 1.0f) : 0.0f;
    const float wc = child >= 0 ? 0.5f * std::clamp((s - 0.8f) / 0.2f, 0.0f, 1.0f) : 0.0f;
    return Weights({{parent, wp}, {bone, 1.0f - wp - wc}, {child, wc}});
}

struct Mesher {
    MeshData& mesh;

    // Sweeps a closed capsule-like part from a to b. Rings: (t along the part in [0,1], radius). Caps add
    // rounded ends of the first and last radius. `squash` scales the ring's two cross axes; `side` is the
    // first cross axis (the others follow).
    void Sweep(int slot, Vec3 a, Vec3 b, std::vector<Vec2> rings, Vec2 squash, Vec3 side, int sides,
               const std::function<BoneWeight(float s)>& weight, Color color = Color::White()) {
        Vec3 d = b - a;
        const float len = glm::length(d);
        assert(len > 0.0f && "a body part has a length");
        d /= len;
        Vec3 u = side - d * glm::dot(side, d);
        if (glm::length(u) < 1e-4f) u = glm::cross(d, kForward);
        u = glm::normalize(u);
        const Vec3 v = glm::cross(d, u);

        // Profile: cap at a, the rings, cap at b (as offsets along the axis in metres).
        std::vector<Vec2> profile;
        const int capRings = 4;
        const float r0 = rings.front().y, r1 = rings.back().y;
        for (int k = 0; k < capRings; ++k) {
            const float th = 0.5f * kPi * static_cast<float>(k) / capRings;
            profile.push_back({rings.front().x * len - r0 * std::cos(th), r0 * std::sin(th)});
        }
        for (const Vec2& r : rings) profile.push_back({r.x * len, r.y});
        for (int k = capRings - 1; k >= 0; --k) {
            const float th = 0.5f * kPi * static_cast<float>(k) / capRings;
            profile.push_back({rings.back().x * len + r1 * std::cos(th), r1 * std::sin(th)});
        }
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
        for (size_t i = 0; i < profile.size(); ++i) {
            const Vec3 c = a + d * profile[i].x;
            for (int j = 0; j < sides; ++j) {
                const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
                const Vec3 p =
                    c + (u * (std::cos(phi) * squash.x) + v * (std::sin(phi) * squash.y)) * profile[i].y;
                mesh.positions.push_back(p);
                mesh.uvs.push_back({static_cast<float>(j) / static_cast<float>(sides),
                                    static_cast<float>(i) / static_cast<float>(profile.size() - 1)});
                mesh.colors.push_back(color);
                mesh.boneWeights.push_back(weight(profile[i].x / len));
            }
        }
        auto& tris = mesh.submeshes[static_cast<size_t>(slot)];
        const uint32_t n = static_cast<uint32_t>(sides);
        for (uint32_t i = 0; i + 1 < profile.size(); ++i)
            for (uint32_t j = 0; j < n; ++j) {
                const uint32_t i0 = base + i * n + j, i1 = base + i * n + (j + 1) % n;
                const uint32_t i2 = base + (i + 1) * n + j, i3 = base + (i + 1) * n + (j + 1) % n;
                // Counter-clockwise seen from outside: cross(v1 - v0, v2 - v0) points outwards.
                tris.insert(tris.end(), {i0, i1, i2, i1, i3, i2});
            }
    }

    // An ellipsoid patch: latitude from the top pole down to `maxLat(longitude)` radians (pi = full).
    void Ellipsoid(int slot, Vec3 c, Vec3 r, int lats, int lons,
                   const std::function<float(float lon)>& maxLat, BoneWeight w,
                   Color color = Color::White()) {
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
        for (int i = 0; i <= lats; ++i)
            for (int j = 0; j < lons; ++j) {
                const float lon = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(lons);
                const float lat = maxLat(lon) * static_cast<float>(i) / static_cast<float>(lats);
                // lon 0 faces +Z (the front), increasing towards +X.
                const Vec3 n{std::sin(lat) * std::sin(lon), std::cos(lat), std::sin(lat) * std::cos(lon)};
                mesh.positions.push_back(c + n * r);
                mesh.uvs.push_back({static_cast<float>(j) / static_cast<float>(lons),
                                    static_cast<float>(i) / static_cast<float>(lats)});
                mesh.colors.push_back(color);
                mesh.boneWeights.push_back(w);
            }
        auto& tris = mesh.submeshes[static_cast<size_t>(slot)];
        const uint32_t n = static_cast<uint32_t>(lons);
        for (uint32_t i = 0; i < static_cast<uint32_t>(lats); ++i)
            for (uint32_t j = 0; j < n; ++j) {
                const uint32_t i0 = base + i * n + j, i1 = base + i * n + (j + 1) % n;
                const uint32_t i2 = base + (i + 1) * n + j, i3 = base + (i + 1) * n + (j + 1) % n;
                tris.insert(tris.end(), {i0, i2, i1, i1, i2, i3});
            }
    }
};

Transform* Make(GameObject& parent, const char* name, Transform& under, const Vec3& local) {
    GameObject* g = parent.world().CreateGameObject(name, &under);
    g->SetLayer(parent.layer());
    g->transform().SetLocalPosition(local);
    return &g->transform();
}

// The style with out-of-range proportions replaced (one line each for height and build).
HumanoidStyle Checked(const GameObject& parent, HumanoidStyle style) {
    if (!(style.height > 0.3f && style.height < 5.0f)) {
        log::Error("Humanoid on \"{}\": height {} is out of range; using 1.8", parent.name(), style.height);
        style.height = 1.8f;
    }
    if (!(style.build > 0.3f && style.build < 3.0f)) {
        log::Error("Humanoid on \"{}\": build {} is out of range; using 1", parent.name(), style.build);
        style.build = 1.0f;
    }
    if (!(style.headSize > 0.3f && style.headSize < 3.0f)) style.headSize = 1.0f;
    return style;
}

// The skeleton under `parent`, laid out for a 1.8 m figure and scaled by `s`; `b` widens shoulders and hips.
void BuildSkeleton(GameObject& parent, HumanoidRig& rig, float s, float b) {
    Transform& root = parent.transform();
    auto add = [&](const char* name, Transform& under, Vec3 local) {
        Transform* t = Make(parent, name, under, local * s);
        rig.bones[name] = t;
        return t;
    };
    Transform* hips = add(kHips, root, {0, 0.95f, 0});
    Transform* spine = add(kSpine, *hips, {0, 0.10f, 0});
    Transform* chest = add(kChest, *spine, {0, 0.18f, 0});
    Transform* neck = add(kNeck, *chest, {0, 0.22f, 0});
    add(kHead, *neck, {0, 0.10f, 0});
    for (int side = -1; side <= 1; side += 2) {
        const bool left = side < 0;
        const float x = static_cast<float>(side);
        Transform* sh = add(left ? kLeftShoulder : kRightShoulder, *chest, {x * 0.04f, 0.16f, 0});
        Transform* ua = add(left ? kLeftUpperArm : kRightUpperArm, *sh, {x * (0.13f * b + 0.01f), 0.0f, 0});
        Transform* la = add(left ? kLeftLowerArm : kRightLowerArm, *ua, {0, -0.28f, 0});
        add(left ? kLeftHand : kRightHand, *la, {0, -0.25f, 0});
        Transform* ul = add(left ? kLeftUpperLeg : kRightUpperLeg, *hips, {x * 0.09f * b, -0.05f, 0});
        Transform* ll = add(left ? kLeftLowerLeg : kRightLowerLeg, *ul, {0, -0.42f, 0});
        Transform* ft = add(left ? kLeftFoot : kRightFoot, *ll, {0, -0.40f, 0});
        add(left ? kLeftToes : kRightToes, *ft, {0, -0.06f, 0.13f});
    }
    for (const char* n : kAllBones) rig.boneList.push_back(rig.bones.at(n));
}

// Writes the body mesh of a built skeleton: the torso, the neck and head, then the arms and legs.
class BodyMesher {
public:
    BodyMesher(MeshData& mesh, const HumanoidRig& rig, const HumanoidStyle& style)
        : m{mesh},
          rig_(rig),
          style_(style),
          s(style.height / 1.8f),
          b(style.build),
          hs(style.headSize),
          toRoot(rig.root->transform().worldToLocalMatrix()) {}

    void Torso() {
        const int iHips = BoneIndex(kHips), iSpine = BoneIndex(kSpine), iChest = BoneIndex(kChest);
        const int iNeck = BoneIndex(kNeck);
        // Torso: trousered pelvis, then the shirt from the waist to the shoulders. Weighted by height across
        // hips, spine and chest.
        const float yHips = P(kHips).y, ySpine = P(kSpine).y, yChest = P(kChest).y, yNeck = P(kNeck).y;
        auto torsoWeight = [&](float y) {
            auto blend = [](int lo, int hi, float y0, float y1, float yy) {
                const float t = std::clamp((yy - y0) / (y1 - y0), 0.0f, 1.0f);
                return Weights({{lo, 1.0f - t}, {hi, t}});
            };
            if (y < ySpine) return blend(iHips, iSpine, yHips, ySpine + 0.03f * s, y);
            if (y < yChest) return blend(iSpine, iChest, ySpine + 0.03f * s, yChest + 0.04f * s, y);
            return blend(iChest, iNeck, yNeck, yNeck + 0.10f * s, y);
        };
        {
            const Vec3 a{0, yHips - 0.12f * s, 0}, top{0, yHips + 0.07f * s, 0};
            m.Sweep(kLegs, a, top, {{0.0f, 0.15f * b * s}, {0.5f, 0.165f * b * s}, {1.0f, 0.15f * b * s}},
                    {1.0f, 0.72f}, kRight, 14, [&](float t) { return torsoWeight(glm::mix(a.y, top.y, t)); });
            const Vec3 w0{0, yHips + 0.04f * s, 0}, w1{0, yNeck - 0.05f * s, 0};
            // Waist, belly, chest, shoulders, then a round top sloping into the neck: a slight V so the
            // figure does not read as a can.
            m.Sweep(kBody, w0, w1,
                    {{0.0f, 0.145f * b * s},
                     {0.3f, 0.15f * b * s},
                     {0.62f, 0.175f * b * s},
                     {0.85f, 0.18f * b * s},
                     {1.0f, 0.12f * b * s}},
                    {1.0f, 0.66f}, kRight, 16, [&](float t) { return torsoWeight(glm::mix(w0.y, w1.y, t)); });
        }
    }

    void Head() {
        const int iChest = BoneIndex(kChest), iNeck = BoneIndex(kNeck), iHead = BoneIndex(kHead);
        const HumanoidStyle& style = style_;
        // Neck and head.
        {
            const Vec3 n0 = P(kNeck) - Vec3(0, 0.04f * s, 0), n1 = P(kHead) + Vec3(0, 0.03f * s, 0);
            m.Sweep(kSkin, n0, n1, {{0.0f, 0.055f * s}, {1.0f, 0.05f * s}}, {1.0f, 1.0f}, kRight, 10,
                    [&](float t) {
                        return Weights({{iChest, std::clamp(0.5f - t * 2.0f, 0.0f, 1.0f)},
                                        {iNeck, 1.0f - std::abs(t - 0.4f)},
                                        {iHead, std::clamp((t - 0.6f) * 2.0f, 0.0f, 1.0f)}});
                    });
            const Vec3 hc = P(kHead) + Vec3(0, 0.12f * s * hs, 0.005f * s);
            const float hr = 0.105f * s * hs;
            const BoneWeight head = Weights({{iHead, 1.0f}});
            // Skull: a slightly tall, slightly narrow ellipsoid.
            m.Ellipsoid(
                kSkin, hc, Vec3(0.92f, 1.12f, 1.0f) * hr, 10, 16, [](float) { return kPi; }, head);
            // Face mask, forward of the skull's front, lighter than the skin.
            m.Ellipsoid(
                kFace, hc + Vec3(0, -0.01f * s * hs, 0.045f * s * hs), Vec3(0.72f, 0.85f, 0.58f) * hr, 8, 14,
                [](float lon) {
                    // Only the front half: the patch reaches around the cheeks.
                    const float c = std::cos(lon);
                    return c > 0.0f ? kPi * (0.55f + 0.35f * c) : 0.35f * kPi;
                },
                head);
            // Nose and eyes.
            m.Sweep(kSkin, hc + Vec3(0, 0.0f, 0.095f * s * hs), hc + Vec3(0, -0.03f * s * hs, 0.11f * s * hs),
                    {{0.0f, 0.012f * s * hs}, {1.0f, 0.016f * s * hs}}, {1.0f, 1.0f}, kRight, 6,
                    [&](float) { return head; });
            for (int side = -1; side <= 1; side += 2) {
                const Vec3 e =
                    hc + Vec3(static_cast<float>(side) * 0.035f * s * hs, 0.02f * s * hs, 0.095f * s * hs);
                m.Ellipsoid(
                    kEyes, e, Vec3(0.016f, 0.02f, 0.012f) * s * hs, 5, 8, [](float) { return kPi; }, head);
            }
            // Hair cap: low at the back and sides, up at the forehead.
            const bool longHair = style.longHair;
            m.Ellipsoid(
                kHair, hc + Vec3(0, 0.012f * s * hs, -0.006f * s), Vec3(0.97f, 1.1f, 1.06f) * hr * 1.04f, 8,
                18,
                [longHair](float lon) {
                    const float front = std::max(0.0f, std::cos(lon));
                    const float back = longHair ? 0.78f : 0.6f;
                    return kPi * glm::mix(back, 0.3f, front * front);
                },
                head);
        }
    }

    void Limbs() {
        const int iHips = BoneIndex(kHips);
        // Arms and legs.
        for (int side = -1; side <= 1; side += 2) {
            const bool left = side < 0;
            const char* sh = left ? kLeftShoulder : kRightShoulder;
            const char* ua = left ? kLeftUpperArm : kRightUpperArm;
            const char* la = left ? kLeftLowerArm : kRightLowerArm;
            const char* hd = left ? kLeftHand : kRightHand;
            const char* ul = left ? kLeftUpperLeg : kRightUpperLeg;
            const char* ll = left ? kLeftLowerLeg : kRightLowerLeg;
            const char* ft = left ? kLeftFoot : kRightFoot;
            const char* to = left ? kLeftToes : kRightToes;
            const int iSh = BoneIndex(sh), iUa = BoneIndex(ua), iLa = BoneIndex(la), iHd = BoneIndex(hd);
            const int iUl = BoneIndex(ul), iLl = BoneIndex(ll), iFt = BoneIndex(ft), iTo = BoneIndex(to);
            const float x = static_cast<float>(side);

            // Sleeve from the shoulder ball to the elbow; the shoulder end blends into the shoulder bone.
            m.Sweep(kBody, P(ua), P(la),
                    {{0.0f, 0.06f * b * s}, {0.6f, 0.052f * b * s}, {1.0f, 0.047f * b * s}}, {1.0f, 1.0f},
                    kForward, 10, [&](float t) { return Segment(iSh, iUa, iLa, t); });
            m.Sweep(kSkin, P(la), P(hd),
                    {{0.0f, 0.042f * b * s}, {0.5f, 0.04f * b * s}, {1.0f, 0.032f * b * s}}, {1.0f, 1.0f},
                    kForward, 10, [&](float t) { return Segment(iUa, iLa, iHd, t); });
            // Flat hand (palm facing the thigh) and a thumb.
            const Vec3 wrist = P(hd);
            m.Sweep(kSkin, wrist - Vec3(0, 0.02f * s, 0), wrist - Vec3(0, 0.15f * s, 0),
                    {{0.0f, 0.04f * s}, {0.6f, 0.045f * s}, {1.0f, 0.035f * s}}, {0.5f, 1.0f}, kRight, 8,
                    [&](float t) { return Segment(iLa, iHd, -1, t + 0.15f); });
            m.Sweep(kSkin, wrist + Vec3(0, -0.04f * s, 0.025f * s),
                    wrist + Vec3(-x * 0.0f, -0.09f * s, 0.045f * s), {{0.0f, 0.012f * s}, {1.0f, 0.011f * s}},
                    {1.0f, 1.0f}, kRight, 6, [&](float) {
                        return Weights({{iHd, 1.0f}});
                    });
            // Trouser legs.
            m.Sweep(kLegs, P(ul) + Vec3(0, 0.03f * s, 0), P(ll),
                    {{0.0f, 0.085f * b * s}, {0.5f, 0.075f * b * s}, {1.0f, 0.058f * b * s}}, {1.0f, 1.0f},
                    kForward, 12, [&](float t) { return Segment(iHips, iUl, iLl, t - 0.07f); });
            m.Sweep(kLegs, P(ll), P(ft),
                    {{0.0f, 0.058f * b * s}, {0.4f, 0.056f * b * s}, {1.0f, 0.042f * b * s}}, {1.0f, 1.0f},
                    kForward, 12, [&](float t) { return Segment(iUl, iLl, iFt, t); });
            // Shoe: from the heel to the toes, flat below.
            const Vec3 ankle = P(ft), toes = P(to);
            const Vec3 heel{ankle.x, 0.045f * s, ankle.z - 0.05f * s},
                tip{toes.x, 0.045f * s, toes.z + 0.05f * s};
            const Color shoe{0.35f, 0.3f, 0.28f};
            m.Sweep(
                kLegs, heel, tip, {{0.0f, 0.045f * s}, {0.5f, 0.05f * s}, {1.0f, 0.045f * s}}, {1.0f, 0.75f},
                kRight, 10,
                [&](float t) {
                    const float wt = std::clamp((t - 0.55f) / 0.3f, 0.0f, 1.0f) * 0.7f;
                    return Weights({{iFt, 1.0f - wt}, {iTo, wt}});
                },
                shoe);
        }
    }

    const Mat4& rootFromWorld() const { return toRoot; }

private:
    Vec3 P(const char* bone) const { return Vec3(toRoot * Vec4(rig_.bones.at(bone)->position(), 1.0f)); }

    // Short names, as the proportions read in the formulas: the mesher, the figure's scale, build and head
    // size.
    Mesher m;
    const HumanoidRig& rig_;
    const HumanoidStyle& style_;
    const float s, b, hs;
    const Mat4 toRoot;
};

}  // namespace

Transform* HumanoidRig::Bone(const std::string& name) const {
    auto it = bones.find(name);
    return it == bones.end() ? nullptr : it->second;
}

std::vector<Mat4> HumanoidRig::SkinMatrices() const {
    std::vector<Mat4> world;
    world.reserve(boneList.size());
    for (Transform* t : boneList) world.push_back(t ? t->localToWorldMatrix() : Mat4(1.0f));
    return ComputeSkinMatrices(world, mesh->bindPoses, root->transform().worldToLocalMatrix());
}

MeshData HumanoidRig::BakeCurrentPose() const {
    return BakeMesh(*mesh, SkinMatrices());
}

HumanoidRig HumanoidBuilder::Build(GameObject& parent, const HumanoidStyle& styleIn) {
    const HumanoidStyle style = Checked(parent, styleIn);
    const float s = style.height / 1.8f;  // the skeleton is laid out for a 1.8 m figure
    HumanoidRig rig;
    rig.root = &parent;
    BuildSkeleton(parent, rig, s, style.build);

    auto mesh = std::make_shared<MeshData>();
    mesh->name = parent.name() + " body";
    mesh->submeshes.resize(6);
    rig.materialSlots = {kSlotSkin, kSlotBody, kSlotLegs, kSlotFace, kSlotEyes, kSlotHair};
    rig.slotColors = {style.skin, style.shirt, style.trousers, style.face, style.eyes, style.hair};
    BodyMesher body(*mesh, rig, style);
    body.Torso();
    body.Head();
    body.Limbs();

    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    for (Transform* t : rig.boneList)
        mesh->bindPoses.push_back(glm::inverse(body.rootFromWorld() * t->localToWorldMatrix()));
    mesh->MarkChanged();
    rig.mesh = mesh;
    return rig;
}

namespace {

Color ReadColor(const nlohmann::json& j, const char* key, Color def, const std::string& source) {
    if (!j.contains(key)) return def;
    const auto& c = j[key];
    if (c.is_array() && c.size() >= 3 && c[0].is_number() && c[1].is_number() && c[2].is_number())
        return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                c.size() > 3 ? c[3].get<float>() : 1.0f};
    log::Error("Humanoid style {}: \"{}\" is not an [r, g, b] colour; using the default", source, key);
    return def;
}

}  // namespace

HumanoidStyle HumanoidStyle::FromJson(const nlohmann::json& j, const std::string& source) {
    HumanoidStyle s;
    if (!j.is_object()) {
        log::Error("Humanoid style {}: not an object; using the default style", source);
        return s;
    }
    auto num = [&](const char* key, float def, float lo, float hi) {
        if (!j.contains(key)) return def;
        if (!j[key].is_number() || j[key].get<float>() < lo || j[key].get<float>() > hi) {
            log::Error("Humanoid style {}: \"{}\" must be a number in [{}, {}]; using {}", source, key, lo,
                       hi, def);
            return def;
        }
        return j[key].get<float>();
    };
    s.height = num("height", s.height, 0.3f, 5.0f);
    s.build = num("build", s.build, 0.3f, 3.0f);
    s.headSize = num("headSize", s.headSize, 0.3f, 3.0f);
    s.longHair = j.value("longHair", false);
    s.skin = ReadColor(j, "skin", s.skin, source);
    s.shirt = ReadColor(j, "shirt", s.shirt, source);
    s.trousers = ReadColor(j, "trousers", s.trousers, source);
    s.hair = ReadColor(j, "hair", s.hair, source);
    s.eyes = ReadColor(j, "eyes", s.eyes, source);
    s.face = ReadColor(j, "face", s.face, source);
    return s;
}

std::string HumanoidBuilder::DefaultStylesPath() {
    return std::string(SLOWSHOT_ASSETS_DIR) + "/anim/humanoid.json";
}

std::unordered_map<std::string, HumanoidStyle> HumanoidBuilder::LoadStyles(const std::string& path) {
    std::unordered_map<std::string, HumanoidStyle> out;
    nlohmann::json j;
    std::string why;
    if (!eng::ReadJsonFile(path, j, why)) {
        log::Error("Humanoid styles {}: {}; only the default style is available", path, why);
        out["default"] = {};
        return out;
    }
    if (!j.is_object() || !j.contains("styles") || !j["styles"].is_object()) {
        log::Error("Humanoid styles {}: not valid JSON with a \"styles\" object; only the default style",
                   path);
        out["default"] = {};
        return out;
    }
    for (auto it = j["styles"].begin(); it != j["styles"].end(); ++it)
        out[it.key()] = HumanoidStyle::FromJson(it.value(), path + " styles." + it.key());
    if (!out.count("default")) out["default"] = {};
    return out;
}

const eng::AvatarBones& HumanoidBuilder::Avatar() {
    // In AvatarIKGoal order: the feet, then the hands.
    static const eng::AvatarBones avatar{{{{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                           {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                           {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                           {kRightUpperArm, kRightLowerArm, kRightHand}}},
                                         {kSpine, kChest, kNeck, kHead}};
    return avatar;
}
