#!/usr/bin/env bash
# Installs the Debian packages the project needs and that are missing.
#   tools/deps.sh          what building and playing need
#   tools/deps.sh --test   the same plus the test tools (dpkg-dev, lintian and appstream's
#                          appstreamcli: the package test; weston: the Wayland end-to-end test;
#                          x11-xserver-utils: xrdb for the large-screen end-to-end test)
#   tools/deps.sh --package  the same as without options plus what makes the Debian package
# Runs apt-get as root, or through sudo; says what is missing when neither is possible.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libglew-dev libglu1-mesa-dev libgl-dev libpng-dev libgif-dev libx11-dev)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick openbox xauth x11-xserver-utils dpkg-dev lintian appstream weston clang-format)
elif [[ "${1:-}" == "--package" ]]; then
  packages+=(dpkg-dev)
fi

missing=()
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
