#pragma once
// The game's shaders: the look of every surface, registered with the engine at start (before any scene is
// built) under the names templates and the Database name ("Slowshot/Lit", "Slowshot/OutlineFill"...).
//
// Sources are the GLSL files of assets/shaders/. Every fragment stage starts with common.glsl (the toon key
// light, fog and the "_Grayscale" tint of a dead body); each shader lists the defaults of the uniforms its
// files declare beyond the engine's, so a material that leaves one unset draws with the game's value:
//
//   _Grayscale 0      own colours (1 or below); 3 is fully grey           every shader
//   _Burn 1           fully charred where the BURNED variant draws        lit shaders
//   _EmissionColor    none (clear)                                        lit shaders
//   _DecalColorMap    nothing painted over (a clear texture), unit 1      lit shaders
//   _OutlineWidth 0   the outline's own minimum width                     the outline fill
//   _DeepColor        none (clear: the water's own deep blue)             water
//   _Look 0           the soft puff                                       particles
//
// The engine's plain materials draw with "Slowshot/Lit", its lines with "Slowshot/Line", its billboards and
// particles with the particle shaders. Calling again registers the same shaders anew. Main thread only.
#include <string>
#include <vector>

void RegisterGameShaders();

// The names RegisterGameShaders registers, in registration order.
std::vector<std::string> GameShaderNames();
