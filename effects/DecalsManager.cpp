/*
 * Keeps one decal map per painted renderer and draws marks into it through a projector.
 * RenderDecal fetches or creates the map with GetPackedRenderer, sets up a shared projector
 * material and paints the mesh in UV space. Creation may first give the object a new mesh layout,
 * then hooks the map into its decalable materials. The cache, the materials' map property and
 * memoryInUsage have to change together. Update runs CleanUp at intervals, which drops entries of
 * dead renderers and then the longest unused ones until the budget is met.
 */
#include "effects/DecalsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "effects/DecalLayout.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

eng::WeakRef<DecalsManager> DecalsManager::instance;

namespace {

constexpr const char* kMapProperty = "_DecalColorMap";
constexpr const char* kShowKeyword = "DECAL_COLOR_MAP";
constexpr int kMinSide = 16;
constexpr int kMaxSide = 4096;

// The mesh a renderer draws, in its transform's space (a skinned one in its current pose).
eng::MeshPtr MeshOf(eng::RenderComponent& r) {
    // The baked mesh is made anew on each call, so a mark lands on the pose of that moment. A
    // static mesh is returned as the shared object itself and must not be altered.
    if (auto* skinned = dynamic_cast<eng::SkinnedMeshRenderer*>(&r))
        return skinned->sharedMesh ? std::make_shared<eng::MeshData>(skinned->BakeMesh()) : nullptr;
    if (auto* filter = r.GetComponent<eng::MeshFilter>()) return filter->mesh;
    return nullptr;
}

eng::Shader ProjectorShader(const std::string& name, eng::BlendMode blend, bool erase) {
    eng::Shader s;
    s.name = name;
    s.vertexFile = "decal_projector.vert";
    s.fragmentFile = "decal_projector.frag";
    if (erase) s.defines = {"ERASE"};
    s.textures = {"_Decal"};
    s.defaults.colors["_BaseColor"] = eng::Color::White();
    s.defaults.vectors["_DecalForward"] = eng::Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    s.blend = blend;
    // The triangles are drawn at their UV positions, where winding and depth say nothing about the
    // surface, so culling and the depth test are off.
    s.cull = eng::CullMode::Off;
    s.depthTest = eng::DepthTest::Always;
    s.depthWrite = false;
    s.castsShadows = false;
    s.lit = false;
    return s;
}

}  // namespace

float DecalsManager::PackedRenderer::megabytes() const {
    if (!texture) return 0.0f;
    // Four bytes per texel, in decimal megabytes: a 1024 map counts about 4.19, a 4096 map about
    // 67.1.
    return static_cast<float>(static_cast<double>(texture->width) * texture->height * 4.0 / 1'000'000.0);
}

void DecalsManager::RegisterProjectorShaders() {
    // Alpha blending over what is painted adds; the eraser's blending takes the decal's coverage away from
    // what is painted (colour and alpha).
    if (!eng::Shader::Exists(kProjectorShader))
        eng::Shader::Register(ProjectorShader(kProjectorShader, eng::BlendMode::Alpha, false));
    if (!eng::Shader::Exists(kEraserShader))
        eng::Shader::Register(ProjectorShader(kEraserShader, eng::BlendMode::Erase, true));
}

void DecalsManager::Awake() {
    // A second manager removes its whole game object and leaves the first in charge. It never
    // became `instance`, so its OnDestroy returns early and leaves the first one's maps alone.
    if (instance && instance.get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    instance = this;
    // The shaders are registered before the materials below are created from their names.
    RegisterProjectorShaders();
    if (!decalProjector) decalProjector = std::make_shared<eng::Material>(kProjectorShader);
    if (!subtractiveProjector) subtractiveProjector = std::make_shared<eng::Material>(kEraserShader);
}

void DecalsManager::OnDestroy() {
    if (instance.get() != this) return;
    ClearDecalMaps();
    instance.Reset();
}

void DecalsManager::Update() {
    sinceCleanUp_ += world().time().deltaTime();
    // Memory may go over the budget between two runs; painting itself evicts nothing.
    if (sinceCleanUp_ < cleanUpInterval) return;
    sinceCleanUp_ = 0.0f;
    CleanUp();
}

float DecalsManager::Now() const {
    return static_cast<float>(world().time().time());
}

eng::Renderer* DecalsManager::renderer() const {
    eng::Engine* e = world().engine();
    return e ? e->GetModule<eng::Renderer>() : nullptr;
}

bool DecalsManager::IsDecalable(const eng::Material& m) {
    // Asks whether the shader has a slot for the map, not whether a texture is set in it.
    const auto& slots = m.shader()->textures;
    return std::find(slots.begin(), slots.end(), kMapProperty) != slots.end();
}

std::vector<eng::MaterialPtr> DecalsManager::GetDecalableMaterials(eng::RenderComponent& r) {
    std::vector<eng::MaterialPtr> out;
    for (const eng::MaterialPtr& m : r.materials())
        if (m && IsDecalable(*m)) out.push_back(m);
    return out;
}

int DecalsManager::MapSide(float halfExtentsLength, int texelsPerMeter) {
    // Texels wanted for the given length. With 2.0 and 100 per metre that is 200, which the steps
    // below round up to the power of two 256.
    const double wanted = std::round(static_cast<double>(halfExtentsLength) * texelsPerMeter);
    // Clamped before the rounding up, so an absurd size cannot overflow the bit smearing.
    uint32_t n = static_cast<uint32_t>(std::clamp(wanted, 1.0, static_cast<double>(kMaxSide)));
    // Taking one off first keeps exact powers: 256 becomes 255, the shifts fill all lower bits,
    // and adding one gives 256 again. The clamp to at least 1 stops this from wrapping below zero.
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n += 1;
    return std::clamp(static_cast<int>(n), kMinSide, kMaxSide);
}

eng::Mat4 DecalsManager::ProjectorMatrix(const eng::Vec3& position, const eng::Quat& rotation,
                                         const eng::Vec2& size, float depth) {
    // `size` holds half extents. The near plane is 0, so the box starts at `position` and runs
    // `depth` along the rotation's forward; callers have to start it in front of the surface.
    const eng::Mat4 projection = glm::ortho(-size.x, size.x, -size.y, size.y, 0.0f, depth);
    // The placement with z mirrored: the view looks down its -z axis, which is then the rotation's forward.
    eng::Mat4 placement = glm::translate(eng::Mat4(1.0f), position) * glm::mat4_cast(rotation);
    placement = glm::scale(placement, eng::Vec3(1.0f, 1.0f, -1.0f));
    return projection * glm::inverse(placement);
}

const DecalsManager::PackedRenderer* DecalsManager::Find(const eng::RenderComponent& r) const {
    for (const PackedRenderer& p : rendererCache)
        if (p.renderer.get() == &r) return &p;
    return nullptr;
}

// Returns the cached entry or builds one; null means the renderer cannot take decals. The pointer
// goes into the cache vector, so use it before anything adds or removes an entry.
DecalsManager::PackedRenderer* DecalsManager::GetPackedRenderer(eng::RenderComponent& r) {
    for (PackedRenderer& p : rendererCache)
        if (p.renderer.get() == &r) {
            // Each paint renews the time that RemoveOldest compares, so objects still being marked
            // keep their maps longest.
            p.lastUse = Now();
            return &p;
        }
    std::vector<eng::MaterialPtr> materials = GetDecalableMaterials(r);
    const std::string& objectName = r.gameObject().name();
    if (materials.empty()) {
        eng::log::Warning(
            "Tried to paint decal on object {} which doesn't have any decalable materials applied!",
            objectName);
        return nullptr;
    }
    const auto& held = materials.front()->properties().textures;
    // Only the first decalable material is checked. Forget and ClearDecalMaps null this property
    // for the same reason: a map left behind would make the renderer's next first paint end here.
    // A material shared with an already painted renderer is turned down as well.
    if (auto it = held.find(kMapProperty); it != held.end() && it->second) {
        eng::log::Warning(
            "Tried to paint decal on object {}, but the decalable material {} appears to be misconfigured. "
            "(Leave the _DecalColorMap null!).",
            objectName, materials.front()->name);
        return nullptr;
    }
    // Must come before any painting, because marks are stored by UV and a later change of layout
    // would scatter them.
    GiveOwnLayout(r, materials);
    const eng::Bounds b = r.worldBounds();
    // The length of the extents is half the box's diagonal: a unit cube has 0.866, which at 100
    // texels per metre wants 87 and gets a 128 map.
    const int side = MapSide(glm::length(b.extents), texelsPerMeter);
    PackedRenderer p;
    p.renderer = &r;
    p.texture = std::make_shared<eng::Image>(side, side, eng::Color::Clear());
    p.texture->name = "Decals of " + objectName;
    p.decalableMaterials = std::move(materials);
    p.lastUse = Now();
    for (const eng::MaterialPtr& m : p.decalableMaterials) {
        m->SetTexture(kMapProperty, p.texture);
        m->EnableKeyword(kShowKeyword);
    }
    // Counted before the move below, which empties `p.texture` and would make the size zero.
    memoryInUsage += p.megabytes();
    rendererCache.push_back(std::move(p));
    return &rendererCache.back();
}

void DecalsManager::GiveOwnLayout(eng::RenderComponent& r, const std::vector<eng::MaterialPtr>& materials) {
    auto* filter = r.GetComponent<eng::MeshFilter>();
    // Renderers without a mesh filter keep their layout. So does an object whose map was dropped
    // and is now made again, once its unwrapped mesh no longer overlaps.
    if (!filter || !filter->mesh || !DecalLayout::Overlaps(*filter->mesh)) return;
    // A main texture is laid out by the mesh's own coordinates: keep them (and live with shared texels).
    for (const eng::MaterialPtr& m : materials)
        if (auto it = m->properties().textures.find("_MainTex");
            it != m->properties().textures.end() && it->second)
            return;
    const eng::Mat4& w = r.transform().localToWorldMatrix();
    // The column lengths of the matrix give the world scale whatever the rotation, parents
    // included.
    const eng::Vec3 scale(glm::length(eng::Vec3(w[0])), glm::length(eng::Vec3(w[1])),
                          glm::length(eng::Vec3(w[2])));
    // The object's own copy: the mesh may be a primitive every other box shares.
    filter->mesh = std::make_shared<eng::MeshData>(DecalLayout::Unwrap(*filter->mesh, scale));
}

eng::ImagePtr DecalsManager::RenderDecal(eng::RenderComponent& r, const eng::ImagePtr& decal,
                                         const eng::Vec3& position, const eng::Quat& rotation,
                                         const eng::Color& color, const eng::Vec2& size, float depth,
                                         bool addPadding, bool cullBack, bool subtract) {
    // The first decal on an object creates its map here; the map is returned at the end even when
    // no renderer module is there to draw.
    PackedRenderer* packed = GetPackedRenderer(r);
    if (!packed) return nullptr;

    const eng::MaterialPtr& projector = subtract ? subtractiveProjector : decalProjector;
    if (!projector) return packed->texture;
    eng::Color tint = color;
    // Padding draws the decal four times, so a see-through tint is weakened for each draw: alpha
    // 0.8 becomes 0.2. A fully opaque tint is left as it is.
    if (addPadding && tint.a != 1.0f) tint.a *= 0.25f;
    // The projector material is reused by later calls, so each property and the keyword must be
    // set every time, or the previous decal's values would carry over.
    projector->SetTexture("_Decal", decal);
    projector->SetColor("_BaseColor", tint);
    projector->SetVector("_DecalForward", eng::Vec4(rotation * eng::Vec3(0.0f, 0.0f, 1.0f), 0.0f));
    if (cullBack)
        projector->EnableKeyword("_BACKFACECULLING");
    else
        projector->DisableKeyword("_BACKFACECULLING");

    eng::UvPaint paint;
    paint.mesh = MeshOf(r);
    paint.model = r.transform().localToWorldMatrix();
    paint.material = projector;
    paint.viewProjection = ProjectorMatrix(position, rotation, size, depth);
    paint.target = packed->texture;
    const int side = packed->texture->width;
    // Each entry is a pair of corners. With side 64 the first is 1..65 both ways: the same
    // 64-texel square moved by one texel, not stretched.
    if (addPadding)
        paint.viewports = {{1, 1, side + 1, side + 1},
                           {-1, -1, side - 1, side - 1},
                           {-1, 1, side - 1, side + 1},
                           {1, -1, side + 1, side - 1}};
    else
        paint.viewports = {{0, 0, side, side}};

    // Without a mesh the loop still runs once, so paintedDraws counts the draws even when nothing
    // reaches the graphics card.
    const size_t submeshes = paint.mesh ? std::max<size_t>(1, paint.mesh->submeshes.size()) : 1;
    const std::vector<eng::MaterialPtr> slots = r.materials();
    eng::Renderer* gpu = renderer();
    // Submesh i is drawn with material slot i, so parts whose own slot is not decalable are
    // skipped and extra submeshes or slots are ignored.
    for (size_t i = 0; i < submeshes && i < slots.size(); ++i) {
        if (!slots[i] || !IsDecalable(*slots[i])) continue;
        paint.submesh = paint.mesh && paint.mesh->submeshes.size() > 1 ? static_cast<int>(i) : -1;
        paintedDraws += static_cast<int>(paint.viewports.size());
        if (gpu && paint.mesh) gpu->PaintInUvSpace(paint);
    }
    return packed->texture;
}

void DecalsManager::Forget(size_t index, bool clearMaterials) {
    PackedRenderer& p = rendererCache[index];
    if (clearMaterials)
        for (const eng::MaterialPtr& m : p.decalableMaterials) {
            m->SetTexture(kMapProperty, nullptr);
            m->DisableKeyword(kShowKeyword);
        }
    // The size is read while the entry still holds its texture. The erase then moves later entries
    // down, so indices above this one and pointers into the cache are no longer valid.
    memoryInUsage -= p.megabytes();
    rendererCache.erase(rendererCache.begin() + static_cast<std::ptrdiff_t>(index));
}

void DecalsManager::Validate() {
    // Runs from the back, because Forget erases: entries that shift down have already been
    // checked.
    for (size_t i = rendererCache.size(); i-- > 0;)
        if (!rendererCache[i].renderer) Forget(i, false);
}

void DecalsManager::RemoveOldest() {
    if (rendererCache.empty()) return;
    size_t oldest = 0;
    // The strict comparison means that, among equal times, the entry added first goes.
    for (size_t i = 1; i < rendererCache.size(); ++i)
        if (rendererCache[i].lastUse < rendererCache[oldest].lastUse) oldest = i;
    // The renderer is still alive, so its materials are unhooked: its marks vanish and its next
    // decal starts on an empty map.
    Forget(oldest, true);
}

void DecalsManager::CleanUp() {
    // Dead renderers go first, which may free enough memory that no living object loses its marks.
    Validate();
    while (memoryInUsage > 0.0f && memoryInUsage > memoryBudget && !rendererCache.empty()) RemoveOldest();
    if (rendererCache.empty()) memoryInUsage = 0.0f;  // no rounding left behind
}

void DecalsManager::ClearDecalMaps() {
    // Unhooks the materials of all entries before the cache drops them, since the cache holds the
    // list of which materials to reset.
    for (PackedRenderer& p : rendererCache)
        for (const eng::MaterialPtr& m : p.decalableMaterials) {
            m->SetTexture(kMapProperty, nullptr);
            m->DisableKeyword(kShowKeyword);
        }
    rendererCache.clear();
    memoryInUsage = 0.0f;
}
