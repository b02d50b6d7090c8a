#!/usr/bin/env bash
# Soak test of the real game: build/skellwarden on a private Xvfb display of its own (with openbox
# as window manager), random keys
# from the player's set for SECONDS, resident memory and thread count sampled every second, the
# window closed at the end as its close button does.
#
#   tools/soak.sh SECONDS [--binary PATH] [--settle SECONDS] [--out DIR] [--max-growth KIB] [--record FILE]
#
# --record FILE has the game record the session to FILE (a new file) and prints its size at the
# end, and then replays it with --timedemo: the replay must stay with its recording.
#
# Keys: the arrows, space, Enter, Escape, Pause, Alt+Enter, letters and digits, one every 50 to
# 300 ms, arrows now and then held for up to half a second. The game must keep running for the
# whole time, so the two keys that lead to its end are looked at before they are sent: Enter is
# sent as Up while the menu's marker is on "quit game", and Escape as space while the closing
# screen shows (the screens are read from the window by build/e2e_programs/e2e_window_tool).
#
# Memory: the game's resident memory depends on what it shows: in full screen it holds two
# buffers of the desktop's size (10 MiB at 1280 x 1024), which go when it is a window again. It is
# compared in one state, the menu in a window: at the settle time (60 s; a third of the run for
# runs shorter than three minutes, so 20 s for the 60 s run of ./test.sh) and again at the end the
# keys stop, the game is brought back to its menu in a window (Escape, Alt+Enter), taken once
# round the full-screen styles and back to a window, and, after 3 s there, its resident memory is
# read three times a second apart; the median at the end may exceed the median at the settle time
# by less than --max-growth KiB (default 1024). The samples of every second show the swing in
# between, reported beside it.
#
# Output in DIR (default build/soak): samples.csv (seconds, resident KiB, of
# which anonymous and file-backed, threads), smaps-settle and smaps-end, keys.log, game.log,
# xvfb.log. Fails (exit 1) when the game ends before the close, its exit code on the close is not
# 0, or resident memory at the end is --max-growth KiB or more above that at the settle time.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: tools/soak.sh SECONDS [--binary PATH] [--settle SECONDS] [--out DIR] [--max-growth KIB] [--record FILE]"
[[ $# -ge 1 && $1 =~ ^[0-9]+$ && $1 -gt 0 ]] || { echo "$usage" >&2; exit 2; }
duration_s=$1; shift
binary=build/skellwarden
window_tool=build/e2e_programs/e2e_window_tool
settle_s=""
out_dir=build/soak
max_growth_kib=1024
record_file=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --binary) binary=$2; shift 2 ;;
    --settle) settle_s=$2; shift 2 ;;
    --out) out_dir=$2; shift 2 ;;
    --max-growth) max_growth_kib=$2; shift 2 ;;
    --record) record_file=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
[[ -n "$settle_s" ]] || settle_s=$(( duration_s < 180 ? duration_s / 3 : 60 ))
for needed in "$binary" "$window_tool"; do
  [[ -x "$needed" ]] || { echo "soak.sh: $needed is missing; build it first (cmake --build build)" >&2; exit 2; }
done
mkdir -p "$out_dir"
samples="$out_dir/samples.csv"
keys_log="$out_dir/keys.log"
game_log="$out_dir/game.log"
: >"$keys_log"

# ---- A private X display on the first free number, always stopped ----
display_number=""
for n in $(seq 191 290); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display_number=$n; break; fi
done
[[ -n "$display_number" ]] || { echo "soak.sh: no free X display number between :191 and :290" >&2; exit 1; }
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >"$out_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
game_pid=""
sampler_pid=""
openbox_pid=""
stop_all() {
  [[ -n "$sampler_pid" ]] && kill "$sampler_pid" 2>/dev/null || true
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$openbox_pid" ]] && kill "$openbox_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop_all EXIT
export DISPLAY=":$display_number"
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "soak.sh: Xvfb on $DISPLAY exited; see $out_dir/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "soak.sh: Xvfb on $DISPLAY did not answer within 10 s" >&2; exit 1; }

# A window manager without key or mouse bindings (none of the keys is taken from the game), so
# that full screen and focus work as on a desktop.
cat >"$out_dir/openbox-rc.xml" <<'RC'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard></keyboard>
  <mouse></mouse>
  <desktops><number>1</number></desktops>
</openbox_config>
RC
openbox --sm-disable --config-file "$out_dir/openbox-rc.xml" >"$out_dir/openbox.log" 2>&1 &
openbox_pid=$!
sleep 0.5

# ---- The game and its window ----
game_options=()
[[ -n "$record_file" ]] && game_options=(--record "$record_file")
# A settings folder of the soak's own: the player's settings do not shape the run, and the
# full-screen state Alt+Enter leaves is remembered there, not in the player's.
config_home=$(cd "$out_dir" && pwd)/config
rm -rf "$config_home" && mkdir -p "$config_home"
XDG_CONFIG_HOME=$config_home "$binary" "${game_options[@]}" >"$game_log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 50); do
  window=$(xdotool search --onlyvisible --pid "$game_pid" --name '^Untitled$' 2>/dev/null | head -1) || true
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "soak.sh: no game window within 5 s; see $game_log" >&2; exit 1; }
xdotool windowfocus "$window" 2>/dev/null || true

# Running, and not a zombie waiting to be reaped.
game_running() {
  [[ -r /proc/$game_pid/status ]] && ! grep -q '^State:[[:space:]]*Z' "/proc/$game_pid/status" 2>/dev/null
}

# ---- Samples every second: seconds since the start, resident KiB, threads ----
started_ns=$(date +%s%N)
elapsed_s() { echo $(( ($(date +%s%N) - started_ns) / 1000000000 )); }
(
  echo "seconds,rss_kib,anon_kib,file_kib,threads"
  while game_running; do
    status=$(cat "/proc/$game_pid/status" 2>/dev/null) || break
    fields=$(awk '/^(VmRSS|RssAnon|RssFile|Threads):/ {printf "%s,", $2}' <<<"$status")
    echo "$(( ($(date +%s%N) - started_ns) / 1000000000 )),${fields%,}"
    sleep 1
  done
) >"$samples" &
sampler_pid=$!

# ---- The state in which memory is compared: the menu, in a window ----
press() { xdotool key "$1" 2>/dev/null || true; echo "$(elapsed_s) $1" >>"$keys_log"; }
to_menu_in_a_window() {
  local state=""
  press space  # ends a pause, if one is on; a jump during play
  sleep 0.3
  for _ in 1 2 3 4 5 6; do
    state=$("$window_tool" state "$window")
    [[ $state == menu || $state == quit-selected || $state == closing ]] && break
    press Escape  # from a game back to the menu
    sleep 1
  done
  for _ in 1 2 3 4; do  # Alt+Enter steps through three full-screen styles and back to a window
    [[ $("$window_tool" size "$window") == "640 480" ]] && break
    press alt+Return
    sleep 1
  done
  # Once round the four full-screen styles and back to a window (five presses), so that both
  # readings find the same window style (smoothing on) after the same steps.
  for _ in 1 2 3 4 5; do
    press alt+Return
    sleep 1
  done
  for _ in 1 2 3 4; do  # a press that did not arrive
    [[ $("$window_tool" size "$window") == "640 480" ]] && break
    press alt+Return
    sleep 1
  done
  echo "$state"
}
# The median of three readings a second apart, after 3 s in that state; the memory map at that
# moment is kept in DIR/smaps-LABEL, so two readings can be compared mapping by mapping.
settled_rss_kib() {
  sleep 3
  cat "/proc/$game_pid/smaps" >"$out_dir/smaps-$1" 2>/dev/null || true
  local readings=()
  for _ in 1 2 3; do
    readings+=("$(awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status")")
    sleep 1
  done
  printf '%s\n' "${readings[@]}" | sort -n | sed -n 2p
}

# ---- Random keys from the player's set ----
player_keys=(Left Right Up Down Left Right Up Down space space Return Return Escape Pause alt+Return
  a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9)
keys_sent=0
last_focus_s=0
rss_settle=""
while (( $(elapsed_s) < duration_s )); do
  if [[ -z "$rss_settle" ]] && (( $(elapsed_s) >= settle_s )); then
    settle_state=$(to_menu_in_a_window)
    rss_settle=$(settled_rss_kib settle)
    settle_at_s=$(elapsed_s)
  fi
  if ! game_running; then
    code=0; wait "$game_pid" || code=$?
    game_pid=""
    echo "soak.sh: FAILED: the game ended by itself after $(elapsed_s) s with exit code $code; see $game_log" >&2
    exit 1
  fi
  key=${player_keys[RANDOM % ${#player_keys[@]}]}
  # A state that cannot be read counts as the one to keep away from.
  case "$key" in
    Return) state=$("$window_tool" state "$window") || state=unknown
            [[ $state == quit-selected || $state == unknown ]] && key=Up ;;
    Escape) state=$("$window_tool" state "$window") || state=unknown
            [[ $state == closing || $state == unknown ]] && key=space ;;
  esac
  if (( RANDOM % 8 == 0 )) && [[ $key =~ ^(Left|Right|Up|Down)$ ]]; then
    hold=$(printf '0.%03d' $(( RANDOM % 500 )))
    xdotool keydown "$key" sleep "$hold" keyup "$key" 2>/dev/null || true
    echo "$(elapsed_s) hold $key $hold" >>"$keys_log"
  else
    xdotool key "$key" 2>/dev/null || true
    echo "$(elapsed_s) $key" >>"$keys_log"
  fi
  keys_sent=$((keys_sent + 1))
  if (( $(elapsed_s) - last_focus_s >= 10 )); then  # full screen and back may move the focus
    xdotool windowfocus "$window" 2>/dev/null || true
    last_focus_s=$(elapsed_s)
  fi
  sleep "$(printf '0.%03d' $(( 50 + RANDOM % 250 )))"
done

end_state=$(to_menu_in_a_window)
rss_end=$(settled_rss_kib end)

# ---- The close button, then the exit code ----
# A Pause among the last keys leaves the game paused; the close must end it all the same.
"$window_tool" close "$window"
exit_code=""
for _ in $(seq 100); do
  if ! game_running; then exit_code=0; wait "$game_pid" || exit_code=$?; break; fi
  sleep 0.1
done
closed_after_s=$(elapsed_s)
if [[ -z "$exit_code" ]]; then
  echo "soak.sh: FAILED: the game did not end within 10 s of the close" >&2
  exit 1
fi
game_pid=""
wait "$sampler_pid" 2>/dev/null || true
sampler_pid=""

# ---- The figures ----
growth=$(( rss_end - rss_settle ))
read -r swing_low swing_high threads_min threads_max samples_n < <(awk -F, -v settle="$settle_at_s" '
  NR == 1 || $2 == "" { next }
  { n++; if (tmin == "" || $5 < tmin) tmin = $5; if ($5 > tmax) tmax = $5 }
  $1 >= settle { if (low == "" || $2 < low) low = $2; if ($2 > high) high = $2 }
  END { printf "%d %d %d %d %d\n", low, high, tmin, tmax, n }' "$samples")
echo "soak: ${duration_s} s of keys ($keys_sent keys), closed after ${closed_after_s} s, exit code $exit_code"
echo "soak: resident memory in the menu in a window: ${rss_settle} KiB at ${settle_at_s} s ($settle_state)," \
  "${rss_end} KiB at the end ($end_state): growth ${growth} KiB"
echo "soak: every second after ${settle_at_s} s: ${swing_low} to ${swing_high} KiB; threads ${threads_min} to" \
  "${threads_max}; $samples_n samples in $samples"
status=0
if [[ "$exit_code" != 0 ]]; then echo "soak.sh: FAILED: exit code $exit_code on the close" >&2; status=1; fi
if [[ -n "$record_file" ]]; then
  echo "soak: the recording $record_file: $(stat -c %s "$record_file") bytes"
  if ! DISPLAY= "$binary" --timedemo "$record_file"; then
    echo "soak.sh: FAILED: the recording does not replay" >&2
    status=1
  fi
fi
if (( growth >= max_growth_kib )); then echo "soak.sh: FAILED: resident memory grew by ${growth} KiB after ${settle_at_s} s" >&2; status=1; fi
exit $status
