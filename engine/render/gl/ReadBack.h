#pragma once
// Pixels from a framebuffer into an Image (internal to the renderer: GL types inside). Screenshots read the
// window's framebuffer, cameras with a render texture read theirs; both through here.
//
// GL's first row is the bottom of the picture and an Image's is the top, so rows are flipped on the way. The
// pack alignment is set to 1: rows of RGBA8 are always 4-byte aligned, but a caller that changed it for
// another read must not leave gaps in the image.
#include <epoxy/gl.h>

#include "engine/render/Image.h"

namespace eng::gpu {

// Reads `width` x `height` RGBA pixels from `framebuffer` (0: the window's) into `out`, which takes that
// size, as rows top-down; its version grows.
void ReadFramebuffer(GLuint framebuffer, int width, int height, Image& out);

}  // namespace eng::gpu
