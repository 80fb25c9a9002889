#pragma once
// The size of the surface the current GL context draws into, as the window system has it (EGL or GLX),
// apart from SDL's own bookkeeping. SDL sets its window size to the screen's the moment fullscreen is asked
// for, and to whatever size is asked, whether or not the window system follows (no window manager on X11,
// SDL's offscreen driver); the surface is what really gets drawn and shown. Main thread; the GL context of
// the window must be current.
namespace eng::window_surface {

// False when no current EGL surface or GLX drawable answers (then only SDL's numbers are known).
bool CurrentDrawableSize(int& width, int& height);

}  // namespace eng::window_surface
