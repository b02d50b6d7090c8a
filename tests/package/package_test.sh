#!/usr/bin/env bash
# The Debian package: made by CPack from a built tree, unpacked into a temporary root with
# dpkg-deb -x (nothing is installed on the machine), its file list, control fields and files
# checked, the unpacked binary's --version run (it needs no display), and lintian run on it where
# it is installed. The maintainer is given through the environment, as a packager gives it.
#
#   tests/package/package_test.sh <build tree> <version>
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/package_test_XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

maintainer="Package Test <package-test@skellwarden.org>"
(cd "$build" && SKELL_PACKAGE_MAINTAINER=$maintainer cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/out/skellwarden_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { echo "FAIL: no single .deb in $work/out" >&2; ls -R "$work/out" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# The files a player's system needs, and nothing outside /usr.
root=$work/root
dpkg-deb -x "$deb" "$root"
expected=(
  usr/games/skellwarden
  usr/share/applications/org.skellwarden.skellwarden.desktop
  usr/share/metainfo/org.skellwarden.skellwarden.metainfo.xml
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
grep -qx "Maintainer: $maintainer" <<<"$control" || fail "maintainer is not the one in the environment"
# apt shows a line of the long description that starts with two spaces as it is, unwrapped.
description=$(dpkg-deb -f "$deb" Description)
[[ $(sed -n 2p <<<"$description") == " "[!\ ]* ]] || fail "Description's lines are not paragraph text: $description"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libglew2.2 libgl1 libegl1 libglu1-mesa libpng16-16; do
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
man_page=$(zcat "$root/usr/share/man/man6/skellwarden.6.gz")
for option in fullscreen scale screenshot; do
  grep -q -- "$option" <<<"$man_page" || fail "man page lacks --$option"
done
for section in OPTIONS KEYS PADS QUITTING ENVIRONMENT SETTINGS FILES "EXIT STATUS"; do
  grep -qx "\.SH $section" <<<"$man_page" || fail "man page lacks the section $section"
done
for word in SIGTERM SIGHUP DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER Xft.dpi GDK_SCALE "Print Screen" Shift+F12 \
  /usr/share/metainfo/org.skellwarden.skellwarden.metainfo.xml settings.ini XDG_CONFIG_HOME window_scale \
  pad_dead_zone gamecontrollerdb.txt SDL_GAMECONTROLLERCONFIG; do
  grep -q "$word" <<<"$man_page" || fail "man page does not mention $word"
done
zcat "$root/usr/share/doc/skellwarden/changelog.Debian.gz" | grep -q -- "-- $maintainer  " ||
  fail "the changelog does not name the maintainer in the environment"
desktop=$root/usr/share/applications/org.skellwarden.skellwarden.desktop
grep -qx "Exec=skellwarden" "$desktop" || fail "desktop entry Exec"
grep -qx "Icon=skellwarden" "$desktop" || fail "desktop entry Icon"
grep -qx "Type=Application" "$desktop" || fail "desktop entry Type"

# The store listing: valid to appstreamcli's pedantic rules (without the network: its addresses
# are not fetched), for the desktop entry and binary shipped, with a release of this version
# dated as the changelog's entry for it.
metainfo=$root/usr/share/metainfo/org.skellwarden.skellwarden.metainfo.xml
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli refused the store listing"; }
  echo "appstreamcli: $(tail -n 1 "$work/appstream.log")"
else
  echo "appstreamcli is not installed: the store listing is not validated"
fi
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "the listing does not launch the desktop entry shipped"
grep -q "<binary>skellwarden</binary>" "$metainfo" || fail "the listing does not provide the binary"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "the listing has no content rating"
grep -q '<image>https://' "$metainfo" || fail "the listing has no screenshot on an https address"
changelog_date=$(zcat "$root/usr/share/doc/skellwarden/changelog.Debian.gz" | sed -n 's/^ -- .*  //p' | head -n 1)
changelog_version=$(zcat "$root/usr/share/doc/skellwarden/changelog.Debian.gz" | sed -n '1s/^skellwarden (\([^)-]*\)-.*/\1/p')
[[ "$changelog_version" == "$version" ]] || fail "the changelog's first entry is $changelog_version, not $version"
release_date=$(date -u -d "$changelog_date" +%F) || fail "the changelog's date '$changelog_date' is no date"
grep -q "<release version=\"$version\" date=\"$release_date\"" "$metainfo" ||
  fail "the listing has no release $version dated $release_date as the changelog"

# The unpacked binary answers --version without a display.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/games/skellwarden" --version 2>&1) || fail "--version exit status $?"
[[ "$answer" == "skellwarden $version" ]] || fail "--version said '$answer'"

# lintian, where installed: no error and no warning. The one tag let through is the note that a
# first upload closes no bug, which only a first upload to the archive settles.
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on none --suppress-tags initial-upload-closes-no-bugs "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian did not run: $(cat "$work/lintian.log")"
  if grep -E '^[EW]: ' "$work/lintian.log" >&2; then fail "lintian reported the lines above"; fi
  echo "lintian: $(grep -c '^[EW]: ' "$work/lintian.log") errors and warnings"
else
  echo "lintian is not installed: the package is not checked by it"
fi

if (( failures )); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
