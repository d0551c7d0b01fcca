#!/usr/bin/env bash
# The threaded stress tests for a bounded time (ctest test threaded_soak, label
# soak; not in the default test command): round after round of the test
# program's *Threaded* tests under ThreadSanitizer until TRAINER_SOAK_SECONDS
# (default 60) have passed. Fails at the first failed round or sanitizer report.
#   TRAINER_SOAK_SECONDS=600 ctest --preset native-tsan-soak
#   tests/engine/threaded-soak.sh build/native-tsan/tests/trainer_tests [SECONDS]
set -euo pipefail
program=$1
seconds=${2:-${TRAINER_SOAK_SECONDS:-60}}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "threaded-soak.sh: SECONDS is a positive whole number" >&2; exit 2; }

# A report ends the round at once; rounds repeat the tests in one process, so
# that the sanitizer's history spans many runs of the same threads.
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}halt_on_error=1:exitcode=66"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$SECONDS
rounds=0 repeats=0
while ((SECONDS - start < seconds)); do
    # One round is bounded too, so that a hang fails the run instead of holding it.
    if ! timeout 600 "$program" --gtest_filter='*Threaded*' --gtest_repeat=10 --gtest_brief=1 >"$log" 2>&1; then
        cat "$log"
        echo "threaded-soak.sh: round $((rounds + 1)) failed after $((SECONDS - start)) s" >&2
        exit 1
    fi
    if grep -q 'ThreadSanitizer' "$log"; then
        cat "$log"
        echo "threaded-soak.sh: a sanitizer report in round $((rounds + 1))" >&2
        exit 1
    fi
    rounds=$((rounds + 1)) repeats=$((repeats + 10))
done
tests=$("$program" --gtest_filter='*Threaded*' --gtest_list_tests | grep -c '^  ')
echo "threaded-soak.sh: $rounds rounds, each test run $repeats times ($tests tests), in $((SECONDS - start)) s; no failure, no sanitizer report"
