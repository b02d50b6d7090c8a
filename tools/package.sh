#!/usr/bin/env bash
# Builds the Debian package of the game and prints its path:
#   tools/package.sh [output folder]     (default: build-package/)
# Configures a Release tree of its own, build-package/ (no tests, no benchmarks), builds the game,
# its icon and manual page with Debian's hardening flags (dpkg-buildflags with every hardening
# feature: PIE, full RELRO with bindnow, _FORTIFY_SOURCE, the stack protector), and runs CPack's
# DEB generator there. SKELL_PACKAGE_MAINTAINER in the environment ("Name <address>") names the
# package's maintainer; it is read at each run, a placeholder without it. Install the result with
#   sudo apt install ./build-package/skellwarden_<version>_<architecture>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-build-package}

tools/deps.sh --package

# The flags Debian builds its packages with; given on every run, so the cache always holds them.
build_flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKELL_BUILD_TESTS=OFF -DSKELL_BUILD_BENCHMARKS=OFF \
  -DSKELL_SANITIZER= \
  "-DCMAKE_C_FLAGS=$(build_flag CPPFLAGS) $(build_flag CFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(build_flag CPPFLAGS) $(build_flag CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(build_flag LDFLAGS)" >/dev/null
cmake --build build-package --target skellwarden package_files
mkdir -p "$output"
output=$(cd "$output" && pwd)
(cd build-package && cpack -G DEB -B "$output" >/dev/null)
rm -rf "$output/_CPack_Packages"
package=$(ls -t "$output"/skellwarden_*.deb | head -n 1)
echo "$package"
