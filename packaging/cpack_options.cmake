# Read by cpack at each run: settings that must not be kept in a build tree's cache.
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
set(CPACK_PACKAGE_CONTACT "${SKELL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SKELL_PACKAGE_MAINTAINER}")
