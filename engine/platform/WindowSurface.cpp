#include "engine/platform/WindowSurface.h"

#include <SDL.h>

#include <cstring>

// After every other header: Xlib's macros (None, Bool, Status...) must reach nothing else.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

namespace eng::window_surface {

bool CurrentDrawableSize(int& width, int& height) {
    // EGL: SDL's offscreen, Wayland and KMS drivers, and X11 when it is told to use EGL. Asked only when the
    // EGL library is there at all (otherwise the dispatch would end the process).
    if (epoxy_has_egl()) {
        const EGLDisplay display = eglGetCurrentDisplay();
        const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        EGLint w = 0, h = 0;
        if (display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE &&
            eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
            eglQuerySurface(display, surface, EGL_HEIGHT, &h) && w > 0 && h > 0) {
            width = w;
            height = h;
            return true;
        }
    }
    // GLX: SDL's X11 driver otherwise; SDL has loaded the GL library that answers these.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (display && drawable) {
            unsigned w = 0, h = 0;
            glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
            glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
            if (w > 0 && h > 0) {
                width = static_cast<int>(w);
                height = static_cast<int>(h);
                return true;
            }
        }
    }
    return false;
}

}  // namespace eng::window_surface
