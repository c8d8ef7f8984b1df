#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time from its seed corpus.
#   run_fuzz.sh BUILD_DIR SECONDS_PER_TARGET PARALLEL [TARGET...]
# New inputs go to BUILD_DIR/fuzz-work/NAME (the seed corpus in fuzz/corpus
# is only read); crashes, leaks, timeouts and out-of-memory inputs go to
# BUILD_DIR/fuzz-findings/NAME. Exits non-zero when any target found one.
set -u
build=$(cd "${1:?build dir}" && pwd)
seconds=${2:-120}
parallel=${3:-4}
shift 3 || true
src=${VELDRIX_FUZZ_SRC:-$(cd "$(dirname "$0")" && pwd)}

if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(tr ';' ' ' < "$build/fuzz_targets.txt")
fi

run_one() {
  local name=$1
  local work="$build/fuzz-work/$name" findings="$build/fuzz-findings/$name"
  mkdir -p "$work" "$findings" "$build/fuzz-logs"
  local dict=()
  [ -f "$src/dict/$name.dict" ] && dict=(-dict="$src/dict/$name.dict")
  "$build/fuzz/fuzz_$name" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "$src/corpus/$name" > "$build/fuzz-logs/$name.log" 2>&1
  echo $? > "$build/fuzz-logs/$name.rc"
}

for t in $targets; do
  if [ ! -x "$build/fuzz/fuzz_$t" ]; then
    echo "no fuzz target $t" >&2
    exit 2
  fi
done

echo "Fuzzing ($seconds s each, $parallel at a time): $targets"
for t in $targets; do
  run_one "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n
  done
done
wait

status=0
printf '\n%-10s %12s %10s  %s\n' target runs corpus outcome
for t in $targets; do
  log="$build/fuzz-logs/$t.log"
  rc=$(cat "$build/fuzz-logs/$t.rc" 2>/dev/null || echo '?')
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  corpus=$(ls "$build/fuzz-work/$t" 2>/dev/null | wc -l)
  found=$(ls "$build/fuzz-findings/$t" 2>/dev/null | wc -l)
  if [ "$rc" = 0 ] && [ "$found" = 0 ]; then
    outcome="held"
  else
    outcome="FOUND (exit $rc): see $build/fuzz-findings/$t and $log"
    status=1
  fi
  printf '%-10s %12s %10s  %s\n' "$t" "${runs:-?}" "$corpus" "$outcome"
done
exit $status
