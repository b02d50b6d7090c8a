#!/usr/bin/env bash
# Processor use of the real game, phase by phase and thread by thread, and its key-to-screen
# latency as the process itself measures it.
#
#   bench/cpu_use.sh [game binary] [seconds per waiting phase] [-- game options...]
#
# Game options after "--" go to the game (for example "-- --record /tmp/session.rec", to measure
# what recording costs).
# Runs the binary (default build/skellwarden) on a private Xvfb display and plays through the
# title, the menu, a game left to run into a block, the game-over screen, the closing screen and
# the closing prompt. For each phase it prints the share of one processor the process used
# (the time on a processor from /proc/PID/task/*/schedstat, in nanoseconds, over the phase; user +
# system clock ticks from /proc/PID/task/*/stat where the kernel keeps no schedstat) in all and
# per thread. At the menu
# it presses Down twelve times and prints the median and range of the key-to-screen times that
# the process writes with SKELL_KEY_LATENCY=1 (a key's arrival on the window thread to the buffer
# swap of the first frame that can show the program's answer).
#
# With LATENCY_OUT set to a file name, the key-to-screen times themselves are added to that file,
# one a line (bench/cpu_compare.sh pools them over its rounds).
#
# Needs Xvfb, xdotool and xdpyinfo (tools/deps.sh --test installs them). Run it on an idle machine:
# other load stretches every figure.
set -euo pipefail
cd "$(dirname "$0")/.."

game_options=()
positional=()
while [[ $# -gt 0 ]]; do
  if [[ "$1" == "--" ]]; then shift; game_options=("$@"); break; fi
  positional+=("$1")
  shift
done
binary=${positional[0]:-build/skellwarden}
phase_seconds=${positional[1]:-10}
play_seconds=2.5
[[ -x "$binary" ]] || { echo "no game binary at $binary (build it first)" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run tools/deps.sh --test" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private display on the first free number.
display_number=""
for n in $(seq 200 299); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display_number=$n; break; fi
done
[[ -n "$display_number" ]] || { echo "no free X display number" >&2; exit 1; }
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY" >&2; exit 1; }

# A settings folder of its own: the player's settings (full screen, a scale) do not shape the
# measurement.
mkdir -p "$work/config"
XDG_CONFIG_HOME=$work/config SKELL_KEY_LATENCY=1 "$binary" "${game_options[@]}" 2>"$work/stderr" &
game_pid=$!
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --pid "$game_pid" --name Untitled 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "the game's window did not appear" >&2; cat "$work/stderr" >&2; exit 1; }

press() {  # press <key>...
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}

# One line per thread: "tid name time", the time in units of 1/ticks_per_second s. The window
# thread is the process's first thread.
if [[ -r /proc/self/schedstat ]]; then
  ticks_per_second=1000000000  # schedstat's first field: nanoseconds on a processor
else
  ticks_per_second=$(getconf CLK_TCK)
fi
thread_ticks() {
  local task tid name
  for task in /proc/"$game_pid"/task/*; do
    tid=${task##*/}
    name=$(cat "$task/comm" 2>/dev/null) || continue
    [[ "$tid" == "$game_pid" ]] && name=window
    if [[ "$ticks_per_second" == 1000000000 ]]; then
      awk -v tid="$tid" -v name="$name" '{ print tid, name, $1 }' "$task/schedstat" 2>/dev/null
    else
      # Fields after the name in parentheses: state is field 3, utime 14 and stime 15.
      sed 's/^.*) //' "$task/stat" 2>/dev/null | awk -v tid="$tid" -v name="$name" '{ print tid, name, $12 + $13 }'
    fi
  done
}

printf '%-22s %8s   %s\n' phase process "per thread (% of one core)"

measure() {  # measure <phase name> <seconds>
  local before="$work/before" after="$work/after"
  thread_ticks >"$before"
  local start end
  start=$(date +%s.%N)
  sleep "$2"
  end=$(date +%s.%N)
  thread_ticks >"$after"
  awk -v phase="$1" -v start="$start" -v end="$end" -v hz="$ticks_per_second" '
    BEGIN { seconds = end - start }
    FNR == NR { was[$1] = $3; next }
    {
      used = $3 - (($1 in was) ? was[$1] : 0)
      by_name[$2] += used
      total += used
    }
    END {
      # The four threads of the run-time first, then any other (workers of the OpenGL driver).
      split("window program frame event", order, " ")
      line = ""
      for (i = 1; i <= 4; ++i) {
        if (order[i] in by_name) line = line sprintf("%s %.1f  ", order[i], 100 * by_name[order[i]] / hz / seconds)
        delete by_name[order[i]]
      }
      for (name in by_name) line = line sprintf("%s %.1f  ", name, 100 * by_name[name] / hz / seconds)
      printf "%-22s %7.1f%%   %s\n", phase, 100 * total / hz / seconds, line
    }' "$before" "$after"
}

sleep 2  # start-up waits for the clock's second, then the title is printed
measure "title" "$phase_seconds"

press space
sleep 1
measure "menu" "$phase_seconds"

# Key to screen at the menu: Down twelve times moves the marker round to "Start Game" again.
latency_from=$(wc -l <"$work/stderr")
for _ in $(seq 1 12); do
  press Down
  sleep 0.4
done
sleep 0.3
tail -n +"$((latency_from + 1))" "$work/stderr" | awk '$1 == "key-to-screen-ms" { print $2 }' | sort -n >"$work/latency"

press Return
sleep 0.3
measure "play" "$play_seconds"
sleep 4  # a game left alone runs into a block within about 3.5 s; then the game-over screen
measure "game-over screen" "$phase_seconds"

press space  # back to the menu; Up to "quit game", the closing screen
sleep 1
press Up
sleep 0.3
press Return
sleep 1
measure "closing screen" "$phase_seconds"

press Escape  # the closing prompt: "Press any key to continue"
sleep 1
measure "closing prompt" "$phase_seconds"
press space
for _ in $(seq 1 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
exit_code=0
wait "$game_pid" || exit_code=$?
game_pid=""

[[ -n "${LATENCY_OUT:-}" ]] && cat "$work/latency" >>"$LATENCY_OUT"
count=$(wc -l <"$work/latency")
if [[ "$count" -gt 0 ]]; then
  median=$(awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' "$work/latency")
  printf 'key to screen at the menu: median %s ms, %s to %s ms over %d presses (inside the process)\n' \
    "$median" "$(head -n 1 "$work/latency")" "$(tail -n 1 "$work/latency")" "$count"
else
  echo "key to screen at the menu: no measurement (this binary has no key-to-screen probe)"
fi
echo "the game ended with exit code $exit_code"
