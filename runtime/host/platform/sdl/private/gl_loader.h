// What the result of loading OpenGL's entry points (glewInit) means for the window.
#pragma once

namespace rt {

// The alert text for a glewInit result that leaves the host without an OpenGL capability it
// needs (a context of version 1.1 with its functions), or nullptr when the host can draw.
// glewInit loads the context's functions and extensions first and GLX's after them: a context
// made through EGL (Wayland) has no GLX display, and an old GLX lacks version 1.2, but either
// way the host has all it uses (it calls no GLX function itself).
const char* gl_loader_problem(unsigned int glew_result);

}  // namespace rt
