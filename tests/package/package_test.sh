#!/usr/bin/env bash
# The Debian package: made by CPack from a built tree, unpacked into a temporary root with
# dpkg-deb -x (nothing is installed on the machine), its file list, control fields and files
# checked, and the unpacked binary's --version run (it needs no display).
#
#   tests/package/package_test.sh <build tree> <version>
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/package_test_XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/out/skellwarden_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { echo "FAIL: no single .deb in $work/out" >&2; ls -R "$work/out" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# The files a player's system needs, and nothing outside /usr.
root=$work/root
dpkg-deb -x "$deb" "$root"
expected=(
  usr/games/skellwarden
  usr/share/applications/skellwarden.desktop
  usr/share/icons/hicolor/48x48/apps/skellwarden.png
  usr/share/icons/hicolor/64x64/apps/skellwarden.png
  usr/share/icons/hicolor/128x128/apps/skellwarden.png
  usr/share/man/man6/skellwarden.6.gz
  usr/share/doc/skellwarden/copyright
  usr/share/doc/skellwarden/changelog.Debian.gz
)
for file in "${expected[@]}"; do [[ -f "$root/$file" ]] || fail "missing $file"; done
while IFS= read -r file; do
  found=0
  for wanted in "${expected[@]}"; do [[ "$file" == "$wanted" ]] && found=1; done
  (( found )) || fail "unexpected file $file"
done < <(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[[ -x "$root/usr/games/skellwarden" ]] || fail "the binary is not executable"

# Control fields: the version, the games section, and the run-time libraries.
control=$(dpkg-deb -f "$deb")
grep -qx "Package: skellwarden" <<<"$control" || fail "package name"
grep -qx "Version: $version-1" <<<"$control" || fail "version is not $version-1"
grep -qx "Section: games" <<<"$control" || fail "section"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libglew2.2 libgl1 libglu1-mesa libpng16-16; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# The files themselves: a PNG icon of its size, a man page of section 6, a desktop entry that
# starts the game by name with that icon.
for size in 48 64 128; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/skellwarden.png
  [[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] || fail "$size icon is no PNG"
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
  [[ "$width $height" == "$size $size" ]] || fail "$size icon is $width by $height"
done
zcat "$root/usr/share/man/man6/skellwarden.6.gz" | grep -q '^\.TH SKELLWARDEN 6' || fail "man page header"
for option in fullscreen scale screenshot; do
  zcat "$root/usr/share/man/man6/skellwarden.6.gz" | grep -q -- "$option" || fail "man page lacks --$option"
done
desktop=$root/usr/share/applications/skellwarden.desktop
grep -qx "Exec=skellwarden" "$desktop" || fail "desktop entry Exec"
grep -qx "Icon=skellwarden" "$desktop" || fail "desktop entry Icon"
grep -qx "Type=Application" "$desktop" || fail "desktop entry Type"

# The unpacked binary answers --version without a display.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/games/skellwarden" --version 2>&1) || fail "--version exit status $?"
[[ "$answer" == "skellwarden $version" ]] || fail "--version said '$answer'"

if (( failures )); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
