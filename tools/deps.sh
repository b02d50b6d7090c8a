#!/usr/bin/env bash
# Installs the Debian packages the project needs and that are missing.
#   tools/deps.sh          what building and playing need
#   tools/deps.sh --test   the same plus the test tools (dpkg-dev, lintian and appstream's
#                          appstreamcli: the package test; weston: the Wayland end-to-end test;
#                          x11-xserver-utils: xrdb for the large-screen end-to-end test)
#   tools/deps.sh --package  the same as without options plus what makes the Debian package
#   tools/deps.sh --web    what the browser build needs (tools/web.sh): emscripten, and Debian's
#                          source packages of zlib, libpng and giflib, for which a deb-src entry
#                          of the machine's own Debian archive is added where none is configured
#   tools/deps.sh --web-test  the same plus Debian's chromium and firefox-esr, which the browser
#                          tests drive
#   tools/deps.sh --windows   what the Windows build needs (tools/windows.sh): mingw-w64's C++
#                          compiler with POSIX threads, Wine to run its programs, NSIS for the
#                          installer, and Debian's source packages of SDL2, GLEW, zlib, libpng
#                          and giflib, which the script builds for Windows itself
# Runs apt-get as root, or through sudo; says what is missing when neither is possible.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libglew-dev libglu1-mesa-dev libgl-dev libpng-dev libgif-dev libx11-dev)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick openbox xauth x11-xserver-utils dpkg-dev lintian appstream weston clang-format)
elif [[ "${1:-}" == "--package" ]]; then
  packages+=(dpkg-dev)
elif [[ "${1:-}" == "--web" || "${1:-}" == "--web-test" ]]; then
  packages=(emscripten dpkg-dev)
  # Node.js and npm from Debian unless the machine has them already (from another source).
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
  [[ "$1" == "--web-test" ]] && packages+=(chromium firefox-esr)
elif [[ "${1:-}" == "--windows" ]]; then
  packages=(cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 nsis zip dpkg-dev xvfb xauth)
fi

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo "$@"
  else
    return 1
  fi
}

# The browser and Windows builds compile their libraries from Debian's source packages: apt-get source
# needs a deb-src entry, added for the machine's own Debian archive where none answers.
ensure_source_packages() {
  apt-cache showsrc zlib 2>/dev/null | grep -q '^Package: zlib' && return 0
  local entry=/etc/apt/sources.list.d/skellwarden-sources.sources
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "Adding Debian's source packages ($entry) for the browser and Windows builds' libraries"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" "$codename" | as_root tee "$entry" >/dev/null || {
    echo "Cannot add $entry: run tools/deps.sh --web (or --windows) as root or with sudo rights." >&2
    exit 1
  }
  as_root apt-get update -qq
}

missing=()
[[ "${1:-}" == --web* || "${1:-}" == --windows ]] && trap ensure_source_packages EXIT
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them as root (apt-get install ${missing[*]}) or run this script with sudo rights." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
