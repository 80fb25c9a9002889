#pragma once
// The showcase: one small stylised scene with every kind of renderer the engine has, for `slowshot
// --showcase` and for the render test that checks real properties of its frames.
//
// Contents (object names are part of the contract with the test): "Main Camera" (tagged MainCamera),
// "Sun" (the directional light), "Ground", low-poly props casting shadows, "RedCube" (pure red, in plain
// view), "OutlinedBarrel" (body + outline mask + outline fill in ShowcaseInfo::outlineColor), "AimLine",
// "Comet" (a trail on a circling object), looping particle effects, "GlassPane", "Water", "SkinnedWorm" (two
// bones, bending), "XRayGhost" behind "Wall", "GrayscaleCrate", "BurnedCrate", "DecalCrate", a billboard,
// the game's effects of ShowcaseEffects.h ("DrawnPath", "HarbourWater", "BlurredSnapshot"), and
// "VoxelFigure" (a voxel target, animated) and a blood splat painted on the front of "Wall" on the first
// frame (by "Decals", with graphics only). The scene is built into the world's active scene; it needs no
// Renderer to exist (it only creates components).
#include "app/ShowcaseEffects.h"
#include "engine/core/Math.h"

namespace eng {
class World;
}

namespace app {

struct ShowcaseInfo {
    eng::Vec3 redCubeCenter{0.0f};
    eng::Vec3 outlinedCenter{0.0f};
    float outlinedRadius = 0.0f;  // the barrel's radius (an upright cylinder)
    eng::Color outlineColor{1.0f, 0.55f, 0.0f, 1.0f};
    float outlineWidth = 0.07f;
    EffectsShowcaseInfo effects;  // the drawn path, the level water and the blurred snapshot
    eng::Vec3 voxelFigureFeet{0.0f};
    float voxelFigureHeight = 0.0f;
    eng::Vec3 splatCenter{0.0f};  // on the wall's front face
    float splatHalfSize = 0.0f;
};

ShowcaseInfo BuildShowcase(eng::World& world);

}  // namespace app
