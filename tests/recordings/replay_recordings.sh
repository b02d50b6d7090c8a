#!/usr/bin/env bash
# Replays every recorded session kept in a folder through the game's --timedemo, without a
# display, and compares each frame's time and hash with the list kept beside it (NAME.frames):
# one pixel moved in any frame fails, naming the first frame and recorded time that differ.
#
#   tests/recordings/replay_recordings.sh GAME_BINARY [FOLDER] [--update]
#
# --update writes the lists anew from the replays (after a change of the game's pictures made on
# purpose; commit them with it).
set -euo pipefail
binary=${1:?usage: replay_recordings.sh GAME_BINARY [FOLDER] [--update]}
folder=${2:-$(dirname "$0")}
update=0
[[ "${3:-}" == "--update" || "${2:-}" == "--update" ]] && update=1
[[ "$folder" == "--update" ]] && folder=$(dirname "$0")

# Prints the first line where two lists differ, as it is in each ("none" past a list's end).
first_difference() {
  local now=$1 kept=$2 line=1
  local -a now_lines kept_lines
  mapfile -t now_lines <<< "$now"
  mapfile -t kept_lines <<< "$kept"
  while (( line <= ${#now_lines[@]} || line <= ${#kept_lines[@]} )); do
    if [[ "${now_lines[line-1]:-}" != "${kept_lines[line-1]:-}" ]]; then
      echo "  first difference, now:  ${now_lines[line-1]:-none}"
      echo "                    kept: ${kept_lines[line-1]:-none}"
      return
    fi
    line=$((line + 1))
  done
}

failures=0
for recording in "$folder"/*.rec; do
  name=$(basename "$recording" .rec)
  expected="$folder/$name.frames"
  status=0
  output=$(SKELL_TIMEDEMO_FRAMES=1 DISPLAY= WAYLAND_DISPLAY= "$binary" --timedemo "$recording" 2>&1) || status=$?
  if (( status != 0 )) && (( !update )) && [[ -f "$expected" ]]; then
    # It left its recording (exit code 4) or failed: the frames it kept so far are compared first,
    # so that the first frame that differs is named, then its own line.
    echo "$name: the timedemo ended with exit code $status"
    first_difference "$(echo "$output" | grep '^frame ' || true)" "$(grep '^frame ' "$expected" || true)"
    echo "$output" | grep -v '^frame ' | tail -n 3 | sed 's/^/  /'
    failures=$((failures + 1))
    continue
  fi
  if (( status != 0 )); then
    echo "$name: the timedemo ended with exit code $status"
    echo "$output" | tail -n 3
    failures=$((failures + 1))
    continue
  fi
  summary=$(echo "$output" | grep '^timedemo: ')
  # The frame lines and the summary without the time the machine took.
  actual=$(echo "$output" | grep '^frame '; echo "$summary" | sed -E 's/^timedemo: ([0-9.]+ s recorded), .* real time, /timedemo: \1, /')
  if (( update )); then
    echo "$actual" > "$expected"
    echo "$name: $(echo "$summary" | cut -d' ' -f2-)"
    continue
  fi
  if [[ ! -f "$expected" ]]; then
    echo "$name: no $expected to compare with (make it with --update)"
    failures=$((failures + 1))
    continue
  fi
  if [[ "$actual" == "$(cat "$expected")" ]]; then
    echo "$name: every frame as kept; $summary"
    continue
  fi
  failures=$((failures + 1))
  echo "$name: the replay differs from the kept frames ($(echo "$actual" | grep -c '^frame ') frames now, $(grep -c '^frame ' "$expected") kept)"
  first_difference "$actual" "$(cat "$expected")"
done
if (( failures > 0 )); then
  echo "replay_recordings: $failures recording(s) differ"
  exit 1
fi
