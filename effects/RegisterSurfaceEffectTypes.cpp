/*
 * Gives the surface effects their text names in the type registry, along with the members that can
 * be set under those names. Results and working state, such as lastCaptureRendered and
 * SimplePlay's graph, are left out.
 */
#include "effects/RegisterSurfaceEffectTypes.h"

#include "effects/RealtimeCapture.h"
#include "effects/SimplePlay.h"
#include "effects/SortingLayerExposed.h"
#include "effects/WaterPropertyBlockSetter.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

void RegisterSurfaceEffectTypes(eng::TypeRegistry& r) {
    using W = WaterPropertyBlockSetter;
    // W is only a local shorthand; the registered name is the full string given to Component
    // below.
    r.Enum<W::FindWaterType>({{"FindByLayers", W::FindWaterType::FindByLayers},
                              {"FindByMaterials", W::FindWaterType::FindByMaterials}});
    r.Component<W>("WaterPropertyBlockSetter")
        .Field("autoInit", &W::autoInit)
        .Field("findWaterType", &W::findWaterType)
        .Field("waterLayers", &W::waterLayers)
        .Field("WaterPlanes", &W::WaterPlanes)
        .Field("waterColor", &W::waterColor)
        .Field("waterTile", &W::waterTile)
        .Field("textureVisibility", &W::textureVisibility)
        .Field("farColor", &W::farColor)
        .Field("farColorDistance", &W::farColorDistance)
        .Field("distortionTile", &W::distortionTile)
        .Field("waterHeight", &W::waterHeight)
        .Field("waterDeep", &W::waterDeep)
        .Field("waterDepthParam", &W::waterDepthParam)
        .Field("waterMinAlpha", &W::waterMinAlpha)
        .Field("borderColor", &W::borderColor)
        .Field("borderWidth", &W::borderWidth)
        .Field("moveDirection", &W::moveDirection);
    // CaptureTexture returns null until this reference is set.
    r.Component<RealtimeCapture>("RealtimeCapture").Field("captureCamera", &RealtimeCapture::captureCamera);
    // The clip is not bound, so it has to be set from code; without it Play skips the animation
    // and still handles sound and effect.
    r.Component<SimplePlay>("SimplePlay")
        .Field("sound", &SimplePlay::sound)
        .Field("effect", &SimplePlay::effect);
    // Registered without fields, just so that the name is known.
    r.Component<SortingLayerExposed>("SortingLayerExposed");
}
