#!/usr/bin/env bash
# Makes the README's clip, docs/short_game.gif, from the kept recording of a short game, through
# the game's own --timedemo --clip (a clip is the same bytes on every run and machine).
#
#   tools/make_readme_clip.sh [GAME_BINARY] [OUT.gif]
#
# The suite's test readme_clip makes it again and compares it byte for byte with the kept one.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/skellwarden}
out=${2:-docs/short_game.gif}
[[ -x "$binary" ]] || { echo "make_readme_clip.sh: no game binary at $binary (build it first)" >&2; exit 2; }
rm -f "$out"
DISPLAY= WAYLAND_DISPLAY= "$binary" --timedemo tests/recordings/short_game.rec --clip "$out"
