#pragma once
// DecalsManager: paints decals (bullet holes, blood splats, marks) for good onto 3D objects.
//
// Each painted object gets its own square colour map in its texture space (its UV layout): the decal colour
// map. A decal is painted by drawing the object's mesh in that texture space with a projector material that
// colours each texel from the decal image as an orthographic box at the decal's place sees it. The object's
// own materials show the map through "_DecalColorMap" (the lit shaders blend it over their colour when the
// "DECAL_COLOR_MAP" keyword is on, which the manager turns on for the materials it points at a map).
//
// Objects whose texture layout reuses texels on several faces (the primitive box does) get their own copy of
// the mesh with a layout where every face has texels of its own (DecalLayout), so a mark shows only where it
// was painted.
//
// Map size: n = round(|world half-extents| x texelsPerMeter), rounded up to a power of two, 16..4096 texels
// a side. Maps cost side x side x 4 bytes; memoryInUsage counts them in megabytes (10^6 bytes). Every
// cleanUpInterval seconds of game time the manager forgets the maps of destroyed objects, then the least
// recently painted maps while the total is above memoryBudget (the object's decals disappear).
//
// Painting is done by the renderer on the GPU (Renderer::PaintInUvSpace). Without graphics (headless runs
// without a GL context, unit tests) the bookkeeping stays the same — maps, materials, memory, clean-up — and
// nothing is painted. `paintedDraws` counts the texture-space draws handed to the renderer or skipped.
//
// The first manager alive is `instance`; any later one destroys its object. Cache entries hold weak
// references, so a destroyed object never matches a new one at the same address. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class RenderComponent;
class Renderer;
}  // namespace eng

class DecalsManager : public eng::Component {
public:
    struct PackedRenderer {
        eng::WeakRef<eng::RenderComponent> renderer;
        eng::ImagePtr texture;
        std::vector<eng::MaterialPtr> decalableMaterials;
        float lastUse = 0.0f;
        float megabytes() const;
    };

    // The scene's manager; reads as none once it is destroyed (a new scene's manager never meets a stale
    // one).
    static eng::WeakRef<DecalsManager> instance;

    // ---- editor fields ----
    eng::MaterialPtr decalProjector;        // adds a decal (the game's projector when unset)
    eng::MaterialPtr subtractiveProjector;  // erases (the game's eraser when unset)
    float memoryBudget = 512.0f;            // megabytes of decal colour maps
    float memoryInUsage = 0.0f;
    int texelsPerMeter = 256;
    float cleanUpInterval = 8.0f;  // game seconds

    // ---- state ----
    std::vector<PackedRenderer> rendererCache;  // in the order the objects were first painted
    int paintedDraws = 0;

    // Paints `decal` onto `r`: the projector box centred on `position`, looking along `rotation`'s forward
    // axis, `size` half-width and half-height, `depth` deep. Padding draws it four times one texel apart
    // diagonally (at a quarter of its alpha unless opaque) so it runs across texture seams. Returns the
    // object's map, or none when the object cannot take decals (one warning).
    eng::ImagePtr RenderDecal(eng::RenderComponent& r, const eng::ImagePtr& decal, const eng::Vec3& position,
                              const eng::Quat& rotation, const eng::Color& color, const eng::Vec2& size,
                              float depth, bool addPadding, bool cullBack, bool subtract);

    static bool IsDecalable(const eng::Material& m);
    static std::vector<eng::MaterialPtr> GetDecalableMaterials(eng::RenderComponent& r);
    // The side of the map of an object whose world half-extents have this length.
    static int MapSide(float halfExtentsLength, int texelsPerMeter);
    // The projector's view-projection for a decal at `position` looking along `rotation`.
    static eng::Mat4 ProjectorMatrix(const eng::Vec3& position, const eng::Quat& rotation,
                                     const eng::Vec2& size, float depth);

    void ClearDecalMaps();
    // Drops the entries of destroyed objects.
    void Validate();
    // Forgets the least recently painted object.
    void RemoveOldest();
    // Validate, then forget the oldest maps while the total is above the budget (what the timer runs).
    void CleanUp();
    // The cache entry of `r`, or none.
    const PackedRenderer* Find(const eng::RenderComponent& r) const;

    // The game's projector shaders (registered on first use).
    static constexpr const char* kProjectorShader = "Slowshot/DecalProjector";
    static constexpr const char* kEraserShader = "Slowshot/DecalEraser";
    static void RegisterProjectorShaders();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    PackedRenderer* GetPackedRenderer(eng::RenderComponent& r);
    // A mesh whose layout gives several surfaces the same texels gets a copy with a layout of its own
    // (DecalLayout), unless a main texture depends on the original layout.
    static void GiveOwnLayout(eng::RenderComponent& r, const std::vector<eng::MaterialPtr>& materials);
    void Forget(size_t index, bool clearMaterials);
    float Now() const;
    eng::Renderer* renderer() const;

    float sinceCleanUp_ = 0.0f;
};
