#!/usr/bin/env bash
# Two builds of the game side by side: bench/cpu_use.sh on each in turn, round after round, so that
# both meet the same load on the machine, then the mean of every phase over the rounds and the
# key-to-screen times of all rounds pooled.
#
#   bench/cpu_compare.sh <first binary> <second binary> [rounds] [seconds per waiting phase]
#
# For each phase it prints the process's share of one processor and, of it, the window thread's
# and the OpenGL driver's worker threads' (llvmpipe-*), as the mean over the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."

[[ $# -ge 2 ]] || { echo "usage: bench/cpu_compare.sh <first binary> <second binary> [rounds] [seconds]" >&2; exit 2; }
binaries=("$1" "$2")
rounds=${3:-3}
phase_seconds=${4:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for round in $(seq 1 "$rounds"); do
  for which in 0 1; do
    echo "round $round: ${binaries[$which]}" >&2
    LATENCY_OUT="$work/latency$which" bench/cpu_use.sh "${binaries[$which]}" "$phase_seconds" >"$work/run$which.$round"
  done
done

# One line per phase: its name, then process, window and driver threads for the first binary,
# then the same for the second.
summarise() {  # summarise <which>
  cat "$work"/run"$1".* | awk '
    /%/ && $0 !~ /^phase/ {
      phase = substr($0, 1, 22); sub(/ +$/, "", phase)
      rest = substr($0, 23)
      split(rest, f, " ")
      process = f[1]; sub(/%/, "", process)
      window = 0; driver = 0
      for (i = 2; i < length(f); ++i) {
        if (f[i] == "window") window = f[i + 1]
        if (f[i] ~ /^llvmpipe/) driver += f[i + 1]
      }
      if (!(phase in count)) order[++phases] = phase
      count[phase]++; sum_p[phase] += process; sum_w[phase] += window; sum_d[phase] += driver
    }
    END {
      for (i = 1; i <= phases; ++i) {
        p = order[i]
        printf "%s|%.2f|%.2f|%.2f\n", p, sum_p[p] / count[p], sum_w[p] / count[p], sum_d[p] / count[p]
      }
    }'
}
summarise 0 >"$work/sum0"
summarise 1 >"$work/sum1"
printf '%-18s %28s   %28s\n' "" "first: ${binaries[0]##*/}" "second: ${binaries[1]##*/}"
printf '%-18s %9s %9s %9s   %9s %9s %9s\n' phase process window driver process window driver
paste -d'|' "$work/sum0" "$work/sum1" | awk -F'|' '{ printf "%-18s %8s%% %9s %9s   %8s%% %9s %9s\n", $1, $2, $3, $4, $6, $7, $8 }'

latency() {  # latency <which> <name>
  local file="$work/latency$1"
  if [[ ! -s "$file" ]]; then echo "key to screen, $2: no measurement"; return; fi
  sort -n "$file" | awk -v name="$2" '{ v[NR] = $1 } END {
    median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "key to screen, %s: median %.1f ms, %.1f to %.1f ms over %d presses\n", name, median, v[1], v[NR], NR }'
}
latency 0 "first"
latency 1 "second"
