#pragma once
// The base of every component that draws: its material list, property block and shadow flags, and the draw
// items it hands to the renderer each frame.
//
// Materials: slot i draws sub-mesh i; materials beyond the sub-mesh count draw the WHOLE mesh again as extra
// passes (the outline's mask and fill are two such appended materials). sharedMaterials() are the assets as
// given; material()/materials() clone the shared ones on first access so edits stay on this renderer (the
// clones are owned here and live as long as the renderer).
//
// CollectDraws is called by the renderer once per camera with the camera's position and orientation (lines,
// trails, particles and billboards face the camera); it must not change game state. Main thread only.
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Component.h"

namespace eng {

struct DrawItem {
    MeshPtr mesh;
    int submesh = -1;  // -1: every triangle
    Mat4 model{1.0f};
    MaterialPtr material;
    const MaterialPropertyBlock* block = nullptr;
    bool castShadows = true;
    bool receiveShadows = true;
    // Skinned on the GPU: `mesh` is the bind pose and these are its skin matrices (owned by the component
    // that emitted the item, valid until it collects again); null for a mesh drawn as it is.
    const std::vector<Mat4>* skin = nullptr;
};

struct CameraView {
    Vec3 position{0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    // The renderer can pose skinned meshes on the GPU (items may carry `skin`); otherwise they come posed.
    bool gpuSkinning = false;
};

class RenderComponent : public Component {
public:
    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0;

    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(MaterialPtr material);
    // Appends a material (an extra pass over the whole mesh when past the sub-mesh count).
    void AddMaterial(MaterialPtr material);
    // This renderer's own copy of the first material (cloned on first access).
    MaterialPtr material();
    std::vector<MaterialPtr> materials();

    void SetPropertyBlock(MaterialPropertyBlockPtr block) { block_ = std::move(block); }
    const MaterialPropertyBlockPtr& propertyBlock() const { return block_; }

    // Enabled and on an active object.
    bool visible() const { return isActiveAndEnabled(); }
    // World-space bounds for culling and the shadow box.
    virtual Bounds worldBounds() const = 0;
    virtual void CollectDraws(const CameraView& view, std::vector<DrawItem>& out) = 0;

protected:
    // One item per sub-mesh plus one per extra material over the whole mesh.
    void EmitMesh(const MeshPtr& mesh, const Mat4& model, std::vector<DrawItem>& out) const;
    static Bounds TransformBounds(const Bounds& local, const Mat4& m);

private:
    MaterialPtr InstanceAt(size_t i);
    std::vector<MaterialPtr> materials_;
    std::vector<bool> instanced_;
    MaterialPropertyBlockPtr block_;
};

}  // namespace eng
