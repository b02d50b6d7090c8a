#!/usr/bin/env bash
# The game built for WebAssembly, tested against the desktop game:
#   1. tools/web.sh --test-pages builds the site, the Node entry and the test pages (installing
#      emscripten, chromium, firefox-esr and the npm packages where missing);
#   2. every kept recording replayed under Node gives the kept frames and hash, frame for frame;
#   3. the README's clip made under Node is the kept one, byte for byte;
#   4. the on-screen controls' rules under Node (tests/web/touch_rules_test.mjs);
#   5. the page in headless Chromium and headless Firefox (tests/web/page_test.mjs; a browser's
#      tests skipped with the reason where it cannot start, a case where it cannot do it).
#   6. the site as a host publishes it: installed, offline, a new build, in a frame of another
#      site, and where it cannot be isolated (tests/web/site_test.mjs, the same way);
#   7. sessions kept in the browser and replay links (tests/web/kept_test.mjs), likewise;
#   8. the page on an emulated phone, played by touch (tests/web/touch_test.mjs, in Chromium).
#
#   tests/web/run_web_tests.sh NATIVE_GAME_BINARY
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:?usage: run_web_tests.sh NATIVE_GAME_BINARY}
status=0

tools/web.sh --test-pages

echo "-- the kept recordings under Node"
tests/recordings/replay_recordings.sh build-web/node/skellwarden tests/recordings || status=1

echo "-- the README's clip under Node"
clip=$(mktemp -u --suffix=.gif)
if tools/make_readme_clip.sh build-web/node/skellwarden "$clip" >/dev/null && cmp "$clip" docs/short_game.gif; then
  echo "the clip is the kept one, byte for byte"
else
  echo "the clip made under Node differs from docs/short_game.gif"
  status=1
fi
rm -f "$clip"

echo "-- the on-screen controls' rules"
node --test tests/web/touch_rules_test.mjs || status=1

echo "-- the page in headless Chromium and Firefox"
SKELL_WEB=build-web SKELL_NATIVE_GAME="$native" node --test tests/web/page_test.mjs || status=1

echo "-- the site as a host publishes it, in headless Chromium"
SKELL_WEB=build-web SKELL_NATIVE_GAME="$native" node --test tests/web/site_test.mjs || status=1

echo "-- kept sessions and replay links in headless Chromium"
SKELL_WEB=build-web SKELL_NATIVE_GAME="$native" node --test tests/web/kept_test.mjs || status=1

echo "-- the page on a phone, by touch, in headless Chromium"
SKELL_WEB=build-web SKELL_NATIVE_GAME="$native" node --test tests/web/touch_test.mjs || status=1
exit $status
