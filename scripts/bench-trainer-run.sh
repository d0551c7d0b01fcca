#!/usr/bin/env bash
# trainer-run's figures (docs/benchmarks.md, "trainer-run"): one enforcement
# pass into a child process through the Linux memory backend beside the bare
# process_vm_writev loop it makes, and the attach-to-ready time of the whole
# program beside the demo game under wine64. Release builds (bench preset);
# the demo game and the runtime come from the win64 build. Not part of the
# test command.
#   scripts/bench-trainer-run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset win64 >/dev/null
cmake --build --preset win64 --target trainer demogame demobank
cmake --preset bench >/dev/null
cmake --build --preset bench --target trainer_run_bench trainer_run_attach_bench trainer-run

echo "=== one pass against a bare process_vm_writev loop (median of 5)"
build/bench/bench/trainer_run_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_filter='_median$|.' 2>/dev/null | grep -E '^(Benchmark|-|enforcement|bare).*(median|Time)' || true

echo "=== attach to ready under wine64 (10 rounds each)"
scripts/with-wine.sh build/bench/bench/trainer_run_attach_bench
