#!/usr/bin/env bash
# Runs every fuzz target for a long bounded time (AddressSanitizer + UBSan, as
# the fuzz preset builds them), from its seeds plus packages built by
# trainer-pack from the examples: a bare archive, a package with a trainer
# extension, a whole packaged trainer, the example description and table.
# Prints one line per target: executions, time, corpus size, findings.
#   scripts/fuzz-long.sh                  # 600 s per target, 2 at a time
#   SECONDS_EACH=60 PARALLEL=1 scripts/fuzz-long.sh fuzz_value_text
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${SECONDS_EACH:-600}
parallel=${PARALLEL:-2}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
cmake --preset bench >/dev/null
cmake --build --preset bench --target trainer-pack

fuzz=build/fuzz/tests/fuzz
tool=build/bench/tools/trainer-pack
out=build/fuzz-long
rm -rf "$out"
mkdir -p "$out/real" "$out/artifacts"

if (($#)); then
    targets=("$@")
else
    mapfile -t targets < <(find "$fuzz" -maxdepth 1 -type f -name 'fuzz_*' -executable -printf '%f\n' | sort)
fi

# Real packages: the demo trainer (expressions, so a package with its
# extension), the old fixed-address trainer (a bare archive), and both
# packaged behind the win64 runtime when it has been built.
"$tool" build examples/demo-trainer.json -o "$out/real/demo-trainer.pkg"
"$tool" build tests/e2e/fixtures/old-trainer.json -o "$out/real/old-trainer.trn"
runtime=build/win64/src/trainer.exe
[[ -f $runtime ]] || runtime=$tool
"$tool" build examples/demo-trainer.json --runtime "$runtime" -o "$out/real/demo-trainer.exe"
"$tool" import examples/demo-table.CT -o "$out/real/demo-table.json" 2>/dev/null || true

real_seeds() {
    case $1 in
        fuzz_archive_loader) echo "$out/real/old-trainer.trn" tests/e2e/fixtures/old-trainer.trn ;;
        fuzz_package_trailer | fuzz_trainer_inspect)
            echo "$out/real/demo-trainer.pkg" "$out/real/old-trainer.trn" "$out/real/demo-trainer.exe" ;;
        fuzz_trainer_description) echo examples/demo-trainer.json "$out/real/demo-table.json" ;;
        fuzz_cheat_table_import) echo examples/demo-table.CT ;;
    esac
}

run_one() {
    local target=$1
    local corpus=$out/corpus/$target
    mkdir -p "$corpus"
    cp -r "tests/fuzz/seeds/$target/." "$corpus/" 2>/dev/null || true
    for seed in $(real_seeds "$target"); do
        cp "$seed" "$corpus/real-$(basename "$seed")"
    done
    mkdir -p "$out/artifacts/$target"
    local status=0
    UBSAN_OPTIONS=halt_on_error=1 "$fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -malloc_limit_mb=256 -timeout=10 -max_len=1048576 -print_final_stats=1 \
        -artifact_prefix="$out/artifacts/$target/" "$corpus" >"$out/$target.log" 2>&1 || status=$?
    local runs
    runs=$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$out/$target.log" | tail -1)
    printf '%-28s %-34s corpus %5d files  findings %d  exit %d\n' "$target" "${runs:-no summary}" \
        "$(find "$corpus" -type f | wc -l)" "$(find "$out/artifacts/$target" -type f | wc -l)" "$status"
}

export -f run_one real_seeds
export out fuzz seconds
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}' | tee "$out/summary.txt"
! grep -qE 'findings [1-9]|exit [1-9]' "$out/summary.txt"
