/*
 * Keeps a renderer's material slots and turns them into draw items. The flags in instanced_ run
 * parallel to materials_ and mark slots already cloned for this renderer, so both vectors must
 * change together.
 */
#include "engine/render/RenderComponent.h"

#include <algorithm>

namespace eng {

void RenderComponent::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    materials_ = std::move(materials);
    instanced_.assign(materials_.size(), false);
}

void RenderComponent::SetSharedMaterial(MaterialPtr m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        instanced_.push_back(false);
    } else {
        materials_[0] = std::move(m);
        instanced_[0] = false;
    }
}

void RenderComponent::AddMaterial(MaterialPtr m) {
    materials_.push_back(std::move(m));
    instanced_.push_back(false);
}

// Clones a shared slot once and returns that clone afterwards. The index must be in range; an
// empty slot gives null.
MaterialPtr RenderComponent::InstanceAt(size_t i) {
    if (!materials_[i]) return nullptr;
    if (!instanced_[i]) {
        materials_[i] = materials_[i]->Clone();
        instanced_[i] = true;
    }
    return materials_[i];
}

MaterialPtr RenderComponent::material() {
    if (materials_.empty()) SetSharedMaterial(std::make_shared<Material>());
    return InstanceAt(0);
}

std::vector<MaterialPtr> RenderComponent::materials() {
    for (size_t i = 0; i < materials_.size(); ++i) InstanceAt(i);
    return materials_;
}

void RenderComponent::EmitMesh(const MeshPtr& mesh, const Mat4& model, std::vector<DrawItem>& out) const {
    if (!mesh || mesh->vertexCount() == 0) return;
    const size_t subs = std::max<size_t>(1, mesh->submeshes.size());
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (!materials_[i]) continue;
        DrawItem d;
        d.mesh = mesh;
        // Two sub-meshes with three materials give 0, 1 and -1. A mesh with a single sub-mesh
        // gives -1 throughout.
        d.submesh = (i < subs && mesh->submeshes.size() > 1) ? static_cast<int>(i) : -1;
        d.model = model;
        d.material = materials_[i];
        d.block = block_.get();
        d.castShadows = castShadows && materials_[i]->shader()->castsShadows;
        d.receiveShadows = receiveShadows;
        out.push_back(std::move(d));
    }
}

Bounds RenderComponent::TransformBounds(const Bounds& local, const Mat4& m) {
    const Vec3 c = Vec3(m * Vec4(local.center, 1.0f));
    Vec3 e{0.0f};
    // Absolute columns keep the box enclosing after rotation: extents (2, 1, 0) turned 90 degrees
    // about z become (1, 2, 0).
    for (int i = 0; i < 3; ++i) e += glm::abs(Vec3(m[i])) * local.extents[i];
    return {c, e};
}

}  // namespace eng
