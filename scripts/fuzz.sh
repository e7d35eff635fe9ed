#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each of them for SECONDS (default 60), several at once at the lowest priority, then prints the
# executions and the findings of every target.
#
#   bash scripts/fuzz.sh [SECONDS]
#
# Environment: FUZZ_JOBS (fuzzing processes at once, default 6), FUZZ_WORKERS (processes per target,
# default 1; they share the target's corpus), FUZZ_RUNS (stop each process after this many executions),
# FUZZ_TARGETS (names to run, default every target; "Name:3" gives that target 3 workers), FUZZ_TIMEOUT
# (seconds one input may take before it counts as a hang, default 60: generous, because a shared machine
# starves the lowest priority for seconds at a time), FUZZ_MAX_LEN (longest input, default 32768; 8192
# for scenes and templates).
# Corpora grow in build/fuzz-corpus/<target> (seeded from tests/fuzz/seeds/<target>), findings land in
# build/fuzz-findings/<target>, logs in build/fuzz-logs/<target>.<worker>.log. Every finished process
# adds its executions to build/fuzz-logs/executions.tsv, so the totals of a campaign of many runs add up.
# A finding is replayed with
#   build/fuzz/<target> build/fuzz-findings/<target>/crash-...
# and becomes a regression case by copying it into tests/fuzz/seeds/<target> (the test suite replays them).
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
    read -r -a requested <<<"$FUZZ_TARGETS"
else
    requested=("${all[@]}")
fi
targets=() # names
runs=()    # "name worker" pairs
for entry in "${requested[@]}"; do
    name="${entry%%:*}"
    workers="${FUZZ_WORKERS:-1}"
    [ "$entry" != "$name" ] && workers="${entry#*:}"
    targets+=("$name")
    for ((w = 1; w <= workers; ++w)); do
        runs+=("$name $w")
    done
done
nice -n 19 cmake --build "$build" -j 4 --target "${targets[@]}"

# The executions of one finished process: its final statistics, or the last progress line when it was
# stopped before printing them.
executions_in() {
    local log="$1" n
    n="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" 2>/dev/null | tail -1 | awk '{print $2}' || true)"
    [ -n "$n" ] || n="$(grep -oE '^#[0-9]+' "$log" 2>/dev/null | tail -1 | tr -d '#' || true)"
    echo "${n:-0}"
}

run_one() {
    local name="$1" worker="$2"
    local corpus="$root/build/fuzz-corpus/$name" findings="$root/build/fuzz-findings/$name"
    local seeds="$root/tests/fuzz/seeds/$name" log="$root/build/fuzz-logs/$name.$worker.log"
    mkdir -p "$corpus" "$findings" "$root/build/fuzz-logs"
    # Workers of one target pick up each other's finds every 30 seconds: rereading a corpus of thousands
    # of files every second is a twentieth of a loader target's time. Leaks are not looked for (below),
    # so no input is run a second time to look for one.
    local args=(-max_total_time="$seconds" -print_final_stats=1 -timeout="${FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048
        -reload=30 -detect_leaks=0 -artifact_prefix="$findings/")
    [ -n "${FUZZ_RUNS:-}" ] && args+=(-runs="$FUZZ_RUNS")
    local dirs=("$corpus")
    [ -d "$seeds" ] && dirs+=("$seeds")
    # The targets that build worlds see tens of thousands of features per input: without the entropic
    # schedule's bookkeeping of each of them they run twice as fast. Their inputs stay near the size of
    # the shipped files, which is where the loader's work is and the fuzzer's time goes.
    case "$name" in
    SceneJsonFuzz | TemplateJsonFuzz) args+=(-entropic=0 -max_len="${FUZZ_MAX_LEN:-8192}") ;;
    DataAssetFuzz | LanguageTableFuzz | MenuTextsFuzz | HostMessageFuzz) args+=(-entropic=0 -max_len="${FUZZ_MAX_LEN:-32768}") ;;
    *) args+=(-max_len="${FUZZ_MAX_LEN:-32768}") ;;
    esac
    # The shipped files of each kind are seeds too (read, never written).
    case "$name" in
    SceneJsonFuzz) dirs+=("$root/assets/scenes") ;;
    TemplateJsonFuzz) dirs+=("$root/assets/resources/Prefabs") ;;
    DataAssetFuzz) dirs+=("$root/assets/resources/Configs") ;;
    LanguageTableFuzz) dirs+=("$root/assets/resources/Lang") ;;
    LevelDataFuzz) dirs+=("$root/assets/resources/Levels") ;;
    MenuTextsFuzz) dirs+=("$root/assets/resources/My") ;;
    esac
    # Leaks are not findings here: the targets keep one app alive for the whole process. Short allocation
    # stacks: unwinding at every allocation is a large part of a loader target's time.
    ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:malloc_context_size=8" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        nice -n 19 "$build/$name" "${args[@]}" "${dirs[@]}" >"$log" 2>&1 || true
    printf '%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$name" "$worker" "$(executions_in "$log")" \
        >>"$root/build/fuzz-logs/executions.tsv"
}
export -f run_one executions_in
export root seconds build

mkdir -p "$root/build/fuzz-logs"
touch "$root/build/fuzz-logs/executions.tsv"
for name in "${targets[@]}"; do
    rm -f "$root/build/fuzz-logs/$name".*.log # the last run's; its executions are in the ledger
done
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one $1 $2' _ {}

printf '%-28s %14s %16s %9s %s\n' target "this run" "all runs" findings "first report of this run"
status=0
for name in "${targets[@]}"; do
    execs=0 latest=""
    for log in "$root/build/fuzz-logs/$name".*.log; do
        [ -e "$log" ] || continue
        execs=$((execs + $(executions_in "$log")))
        [ -n "$latest" ] || latest=$(grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" 2>/dev/null | head -1 || true)
    done
    total=$(awk -F'\t' -v n="$name" '$2 == n { s += $4 } END { print s + 0 }' "$root/build/fuzz-logs/executions.tsv")
    findings=$(find "$root/build/fuzz-findings/$name" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) 2>/dev/null | wc -l)
    printf '%-28s %14s %16s %9s %s\n' "$name" "$execs" "$total" "$findings" "$latest"
    [ "$findings" -eq 0 ] || status=1
done
exit $status
