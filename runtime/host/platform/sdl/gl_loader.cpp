#include "runtime/host/platform/sdl/private/gl_loader.h"

#include <GL/glew.h>

namespace rt {

const char* gl_loader_problem(unsigned int glew_result) {
  switch (glew_result) {
    case GLEW_OK:
    case GLEW_ERROR_NO_GLX_DISPLAY:       // an EGL context: its functions are loaded, GLX's are not
    case GLEW_ERROR_GLX_VERSION_11_ONLY:  // an old GLX, which the host does not call itself
      return nullptr;
    default: return reinterpret_cast<const char*>(glewGetErrorString(glew_result));
  }
}

}  // namespace rt
