/*
 * Collects the scene's active water renderers into waterSurfacesRenderers and hands each of them
 * the same property block built from the setter's fields. InitializeWater runs the search before
 * the update, because UpdateWater reaches only the renderers found by the last search. The plane
 * switches work on a separate list, WaterPlanes, and do not repeat the search.
 */
#include "effects/WaterPropertyBlockSetter.h"

#include <algorithm>
#include <memory>

#include "engine/render/RenderComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void WaterPropertyBlockSetter::Start() {
    // Planes go off before the search below, which passes over inactive renderers.
    if (!waterOn) DisableWater();
    if (autoInit) InitializeWater();
}

void WaterPropertyBlockSetter::InitializeWater() {
    FindWaterRenders();
    UpdateWater();
}

void WaterPropertyBlockSetter::FindWaterRenders() {
    // Starting from an empty list keeps a repeated search from entering a renderer twice.
    waterSurfacesRenderers.clear();
    for (eng::RenderComponent* r : world().FindObjectsOfType<eng::RenderComponent>()) {
        if (!r->isActiveAndEnabled()) continue;
        if (findWaterType == FindWaterType::FindByLayers) {
            if (waterLayers.Contains(r->gameObject().layer())) waterSurfacesRenderers.emplace_back(r);
            continue;
        }
        const auto& mats = r->sharedMaterials();
        const bool water = std::any_of(mats.begin(), mats.end(), [this](const eng::MaterialPtr& m) {
            // Matches the material itself, so a copy with equal settings does not count; empty
            // slots are passed over.
            return m && std::find(waterMaterials.begin(), waterMaterials.end(), m) != waterMaterials.end();
        });
        if (water) waterSurfacesRenderers.emplace_back(r);
    }
}

void WaterPropertyBlockSetter::UpdateWater() {
    auto block = std::make_shared<eng::MaterialPropertyBlock>();
    block->SetColor("_WaterColor", waterColor);
    block->SetColor("_IntersectionsColor", textureVisibility);
    block->SetColor("_farColor", farColor);
    block->SetColor("_BorderColor", borderColor);
    block->SetVector("_Tiling", {waterTile.x, waterTile.y, 0.0f, 0.0f});
    block->SetVector("_DistTiling", {distortionTile.x, distortionTile.y, 0.0f, 0.0f});
    // The 2D direction goes into x and z: (0.3, 0.2) becomes (0.3, 0, 0.2, 0).
    block->SetVector("_MoveDirection", {moveDirection.x, 0.0f, moveDirection.y, 0.0f});
    if (waterTex) block->SetTexture("_WaterTex", waterTex);
    if (distortionTex) block->SetTexture("_DistTex", distortionTex);
    block->SetFloat("_farColorDistance", farColorDistance);
    block->SetFloat("_WaterHeight", waterHeight);
    block->SetFloat("_WaterDeep", waterDeep);
    block->SetFloat("_WaterDepth", waterDepthParam);
    block->SetFloat("_WaterMinAlpha", waterMinAlpha);
    block->SetFloat("_BorderWidth", borderWidth);
    materialPropertyBlock_ = block;
    for (const auto& r : waterSurfacesRenderers)
        if (eng::RenderComponent* renderer = r.get()) renderer->SetPropertyBlock(block);
}

void WaterPropertyBlockSetter::EnableWater() {
    for (const auto& p : WaterPlanes)
        if (eng::GameObject* g = p.get()) g->SetActive(true);
}

void WaterPropertyBlockSetter::DisableWater() {
    for (const auto& p : WaterPlanes)
        if (eng::GameObject* g = p.get()) g->SetActive(false);
}
