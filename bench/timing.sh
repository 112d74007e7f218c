# Shell helpers the benchmarks share; sourced, with $work set to their folder.

# Seconds one command takes, on the clock; the CPU time it took (user and system) goes
# into $work/cpu, where the caller may read it: on a busy machine the clock's ratios
# drift, CPU time's less. Its output ($work/out) is deleted and the disk brought up to
# date beforehand, so that no command pays for writing back what an earlier one wrote.
time_once() {
  rm -f "$work/out"
  sync
  local start end
  times > "$work/times" # this shell's children so far, then with the command
  start=$EPOCHREALTIME
  "$@" >/dev/null
  end=$EPOCHREALTIME
  times >> "$work/times"
  awk 'NR % 2 == 0 { s = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] }
    cpu[NR] = s } END { printf "%.6f\n", cpu[4] - cpu[2] }' "$work/times" > "$work/cpu"
  rm -f "$work/times"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
