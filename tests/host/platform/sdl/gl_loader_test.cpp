// Which results of loading OpenGL's entry points stop the window with an alert: only those that
// leave it without the OpenGL it needs, not a missing GLX (an EGL context on Wayland).
#include "runtime/host/platform/sdl/private/gl_loader.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GlLoader, OnlyAMissingOpenglCapabilityIsAProblem) {
  struct loader_case {
    const char* what;
    unsigned int result;
    bool problem;
  };
  const loader_case cases[] = {
      {"everything loaded", GLEW_OK, false},
      {"an EGL context, no GLX display", GLEW_ERROR_NO_GLX_DISPLAY, false},
      {"GLX older than 1.2", GLEW_ERROR_GLX_VERSION_11_ONLY, false},
      {"no OpenGL version: no usable context", GLEW_ERROR_NO_GL_VERSION, true},
      {"OpenGL 1.0 only", GLEW_ERROR_GL_VERSION_10_ONLY, true},
      {"a result this build does not know", 99, true},
  };
  for (const loader_case& c : cases) {
    SCOPED_TRACE(c.what);
    const char* problem = rt::gl_loader_problem(c.result);
    EXPECT_EQ(problem != nullptr, c.problem);
    if (problem != nullptr) {
      EXPECT_FALSE(std::string(problem).empty());
    }
  }
}

}  // namespace
