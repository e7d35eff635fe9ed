#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each of them for SECONDS (default 60), several at once at the lowest priority, then prints the
# executions and the findings of every target.
#
#   bash scripts/fuzz.sh [SECONDS]
#
# Environment: FUZZ_JOBS (targets at once, default 6), FUZZ_RUNS (stop a target after this many
# executions), FUZZ_TARGETS (names to run, default every target), FUZZ_TIMEOUT (seconds one input may
# take before it counts as a hang, default 60: generous, because a shared machine starves the lowest
# priority for seconds at a time).
# Corpora grow in build/fuzz-corpus/<target> (seeded from tests/fuzz/seeds/<target>), findings land in
# build/fuzz-findings/<target>, logs in build/fuzz-logs/<target>.log. A finding is replayed with
#   build/fuzz/<target> build/fuzz-findings/<target>/crash-...
# and becomes a regression case by copying it into tests/fuzz/seeds/<target>.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-6}"
build="$root/build/fuzz"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# clang and its sanitizer and fuzzer runtimes: only the fuzz build needs them.
if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
    as_root apt-get update
    as_root apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DTESSARY_FUZZ=ON \
    -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF -DTESSARY_BUILD_TOOLS=OFF >/dev/null
all=()
for src in "$root"/tests/fuzz/*.cpp; do
    all+=("$(basename "$src" .cpp)")
done
if [ -n "${FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$FUZZ_TARGETS"
else
    targets=("${all[@]}")
fi
nice -n 19 cmake --build "$build" -j 4 --target "${targets[@]}"

run_one() {
    local name="$1"
    local corpus="$root/build/fuzz-corpus/$name" findings="$root/build/fuzz-findings/$name"
    local seeds="$root/tests/fuzz/seeds/$name"
    mkdir -p "$corpus" "$findings" "$root/build/fuzz-logs"
    local args=(-max_total_time="$seconds" -print_final_stats=1 -timeout="${FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 -max_len=32768
        -artifact_prefix="$findings/")
    [ -n "${FUZZ_RUNS:-}" ] && args+=(-runs="$FUZZ_RUNS")
    local dirs=("$corpus")
    [ -d "$seeds" ] && dirs+=("$seeds")
    # The shipped files of each kind are seeds too (read, never written).
    case "$name" in
    SceneJsonFuzz) dirs+=("$root/assets/scenes") ;;
    TemplateJsonFuzz) dirs+=("$root/assets/resources/Prefabs") ;;
    DataAssetFuzz) dirs+=("$root/assets/resources/Configs") ;;
    LanguageTableFuzz) dirs+=("$root/assets/resources/Lang") ;;
    LevelDataFuzz) dirs+=("$root/assets/resources/Levels") ;;
    esac
    # Leaks are not findings here: the targets keep one app alive for the whole process.
    ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        nice -n 19 "$build/$name" "${args[@]}" "${dirs[@]}" >"$root/build/fuzz-logs/$name.log" 2>&1 || true
}
export -f run_one
export root seconds build

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}

printf '%-28s %14s %9s %s\n' target executions findings "new findings (build/fuzz-findings/<target>)"
status=0
for name in "${targets[@]}"; do
    log="$root/build/fuzz-logs/$name.log"
    execs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" 2>/dev/null | tail -1 | awk '{print $2}' || true)"
    findings=$(find "$root/build/fuzz-findings/$name" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) 2>/dev/null | wc -l)
    latest=$(grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" 2>/dev/null | head -1 || true)
    printf '%-28s %14s %9s %s\n' "$name" "${execs:-?}" "$findings" "$latest"
    [ "$findings" -eq 0 ] || status=1
done
exit $status
