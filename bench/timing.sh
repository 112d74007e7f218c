# Shell helpers the benchmarks share; sourced, with $work set to their folder.

# Seconds one command takes. Its output ($work/out) is deleted and the disk brought up
# to date beforehand, so that no command pays for writing back what an earlier one wrote.
time_once() {
  rm -f "$work/out"
  sync
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
