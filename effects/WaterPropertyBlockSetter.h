#pragma once
// One look for every water surface of a level: the setter finds the water renderers of the scene (by their
// object's physics layer, or by a water material among their shared materials) and gives them all one
// shared block of the water shader's properties (Slowshot/WaterSurface), built from its fields: colours, the
// two textures (only when set: an unset one keeps the material's own), tiling, the flow direction on the
// horizontal plane, depth, transparency and the border. Many planes share one material this way while the
// level sets their look. Field changes show at the next UpdateWater. It also switches a list of water
// planes on and off. Main thread only.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Object.h"

namespace eng {
class GameObject;
class RenderComponent;
}  // namespace eng

class WaterPropertyBlockSetter : public eng::Component {
public:
    enum class FindWaterType { FindByLayers = 0, FindByMaterials = 1 };

    bool autoInit = true;
    FindWaterType findWaterType = FindWaterType::FindByLayers;
    eng::LayerMask waterLayers = eng::LayerMask(1u << 4);
    std::vector<eng::MaterialPtr> waterMaterials;
    std::vector<eng::WeakRef<eng::GameObject>> WaterPlanes;
    std::vector<eng::WeakRef<eng::RenderComponent>> waterSurfacesRenderers;

    eng::Color waterColor{0.12f, 0.42f, 0.55f, 0.85f};
    eng::ImagePtr waterTex;
    eng::Vec2 waterTile{1.0f, 1.0f};
    eng::Color textureVisibility{1.0f, 1.0f, 1.0f, 0.35f};
    eng::Color farColor{0.05f, 0.2f, 0.32f, 1.0f};
    float farColorDistance = 60.0f;
    eng::ImagePtr distortionTex;
    eng::Vec2 distortionTile{1.0f, 1.0f};
    float waterHeight = 0.05f;
    float waterDeep = 0.5f;
    float waterDepthParam = 0.6f;
    float waterMinAlpha = 0.55f;
    eng::Color borderColor{0.9f, 0.97f, 1.0f, 0.9f};
    float borderWidth = 0.03f;
    eng::Vec2 moveDirection{0.3f, 0.2f};

    // Class-wide switch (the --no-water option): while off, a setter switches its WaterPlanes off when it
    // starts.
    static inline bool waterOn = true;

    const eng::MaterialPropertyBlockPtr& MaterialPropertyBlock() const { return materialPropertyBlock_; }

    void InitializeWater();
    void FindWaterRenders();
    void UpdateWater();
    void EnableWater();
    void DisableWater();

    void Start() override;

private:
    eng::MaterialPropertyBlockPtr materialPropertyBlock_;
};
