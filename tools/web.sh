#!/usr/bin/env bash
# The game in the browser: installs what is missing (Debian packages and npm only), builds the
# game for WebAssembly and assembles a static site.
#
#   tools/web.sh           builds build-web/site/ (the page, the module, its worker, the service
#                          worker) and build-web/node/skellwarden.js (the same game for Node:
#                          node build-web/node/skellwarden.js --timedemo FILE [--clip OUT.gif])
#   tools/web.sh serve [PORT] [--embed-from ORIGIN]...  builds, then serves build-web/site/ at
#                          http://127.0.0.1:PORT/ (8000 unless given) with the headers that
#                          isolate the page; the pages of each ORIGIN (scheme://host[:port]) may
#                          show it in a frame, no other page may
#   tools/web.sh --bench   also builds the benchmarks for Node (node build-web/cmake/bench/NAME.js)
#   tools/web.sh --test-pages  also builds the browser tests' own programs, each as a copy of the
#                          site with that program in the game's place (build-web/test-pages/NAME/)
#
# Put build-web/site/ on any static host: see the README's "Publishing the game on a web site".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web

usage="usage: tools/web.sh [--test-pages] [--bench] [serve [PORT] [--embed-from ORIGIN]...]"
action=build
port=8000
embed_from=()
test_pages=OFF
benchmarks=OFF
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --test-pages) test_pages=ON ;;
    --bench) benchmarks=ON ;;
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
case "${1:-}" in
  "") ;;
  serve)
    action=serve
    shift
    if [[ -n "${1:-}" && "$1" != --* ]]; then port=$1; shift; fi
    while [[ $# -gt 0 ]]; do
      [[ "$1" == --embed-from && $# -ge 2 ]] || { echo "$usage" >&2; exit 2; }
      embed_from+=(--embed-from "$2")
      shift 2
    done
    ;;
  -h|--help) echo "$usage"; exit 0 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
[[ "$port" =~ ^[0-9]+$ ]] && (( port > 0 && port < 65536 )) || { echo "tools/web.sh: bad port '$port'" >&2; exit 2; }
# Each origin checked before the build, as the server checks it.
for (( i = 1; i < ${#embed_from[@]}; i += 2 )); do
  node --input-type=module -e "
    import {checkedOrigin} from '$root/tools/web/serve.mjs';
    try { checkedOrigin(process.argv[1]); } catch (error) { console.error('tools/web.sh: --embed-from: ' + error.message); process.exit(2); }" \
    "${embed_from[$i]}" || exit 2
done

if [[ "$test_pages" == ON ]]; then tools/deps.sh --web-test; else tools/deps.sh --web; fi
# Debian's emcc runs its JavaScript tools on the machine's node, which must find Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The npm packages the site and the browser tests use, as package-lock.json pins them.
mkdir -p "$out/npm"
cp tools/web/package.json tools/web/package-lock.json "$out/npm/"
if ! cmp -s tools/web/package-lock.json "$out/npm/node_modules/.installed-lock.json"; then
  (cd "$out/npm" && npm ci --no-audit --no-fund --loglevel=error)
  cp tools/web/package-lock.json "$out/npm/node_modules/.installed-lock.json"
fi

echo "== the C libraries for WebAssembly"
tools/web/third_party.sh "$out/third_party/src" "$out/third_party/prefix" $([[ $benchmarks == ON ]] && echo --benchmark)

echo "== the game for WebAssembly"
emcmake cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKELL_PLATFORM=web \
  -DSKELL_BUILD_TESTS=OFF -DSKELL_BUILD_BENCHMARKS=$benchmarks -DSKELL_WEB_LIBRARIES="$out/third_party/prefix" -DSKELL_WEB_TEST_PAGES=$test_pages >/dev/null
cmake --build "$out/cmake"

echo "== the site"
site=$out/site
rm -rf "$site.new"
mkdir -p "$site.new"
page=runtime/host/platform/web/page
cp "$page/index.html" "$page/page.js" "$page/recordings.js" "$page/page.css" "$page/install.js" "$page/manifest.webmanifest" "$site.new/"
cp "$page/touch.js" "$page/touch_rules.js" "$page/touch.css" "$site.new/"
cp "$out/cmake/web/skellwarden.js" "$out/cmake/web/skellwarden.wasm" "$out/cmake/web/skellwarden.worker.js" "$site.new/"
# The icons, drawn from the game's own frame as the desktop's are; the maskable one is the same
# picture, which fills its square to the edges.
for size in 192 512; do
  node "$out/cmake/node/make_icon.js" "$site.new/icon-$size.png" $size
done
cp "$site.new/icon-512.png" "$site.new/icon-maskable-512.png"
# The service worker, with the list of the site's files and the build's name.
make_worker() { node tools/web/make_worker.mjs "$1" "$page/sw.js" "$out/npm" >/dev/null; }
make_worker "$site.new"
rm -rf "$site"
mv "$site.new" "$site"
mkdir -p "$out/node"
cp "$out/cmake/node/skellwarden.js" "$out/cmake/node/skellwarden.wasm" "$out/cmake/node/skellwarden.worker.js" "$out/node/"
# The same as a command, for scripts that take the game's executable (replay_recordings.sh).
printf '#!/bin/sh\n# The WebAssembly game under Node.\nexec node "$(dirname "$0")/skellwarden.js" "$@"\n' > "$out/node/skellwarden"
chmod +x "$out/node/skellwarden"
if [[ "$test_pages" == ON ]]; then
  for program_folder in "$out"/cmake/test-pages/*/; do
    program=$(basename "$program_folder")
    rm -rf "$out/test-pages/$program"
    mkdir -p "$out/test-pages/$program"
    cp "$site"/* "$out/test-pages/$program/"
    cp "$program_folder"skellwarden.* "$out/test-pages/$program/"
    make_worker "$out/test-pages/$program"
  done
  # The game's module under a page that replays the kept recordings with --timedemo.
  rm -rf "$out/test-pages/timedemo"
  mkdir -p "$out/test-pages/timedemo/recordings"
  cp tests/web/timedemo_page/* "$site"/skellwarden.* "$out/test-pages/timedemo/"
  cp tests/recordings/*.rec "$out/test-pages/timedemo/recordings/"
fi
echo "site: $site ($(du -sh "$site" | cut -f1)); node: $out/node/skellwarden.js"

if [[ "$action" == serve ]]; then
  exec node tools/web/serve.mjs "$site" "$port" "${embed_from[@]}"
fi
