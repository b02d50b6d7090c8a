# SKELL_PACKAGE_MAINTAINER: the package's maintainer, "Name <address>", from the environment of
# the run that makes the package; a placeholder where it is not set (lintian refuses it: a
# package handed to others names a real maintainer).
if(DEFINED ENV{SKELL_PACKAGE_MAINTAINER} AND NOT "$ENV{SKELL_PACKAGE_MAINTAINER}" STREQUAL "")
  set(SKELL_PACKAGE_MAINTAINER "$ENV{SKELL_PACKAGE_MAINTAINER}")
else()
  set(SKELL_PACKAGE_MAINTAINER "Skellwarden developers <skellwarden@localhost>")
endif()
