#!/usr/bin/env bash
# Installs what is missing, then, each stage ending the script at its first failure:
#   1. builds everything with warnings as errors (build-test) and runs every test;
#   2. builds again with the address and undefined-behaviour sanitizers (build-sanitize)
#      and runs every test there, where any fault, leak or undefined behaviour fails;
#   3. builds the libFuzzer targets with clang (build-fuzz) and runs each for a short
#      fixed time on a copy of its seed corpus, where any crash, hang or leak fails.
# One line tells each stage as it starts and how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# A fault found by the sanitizers ends the program at once, with the whole stack.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fuzz_seconds=${TAMBELORINA_FUZZ_SECONDS:-30}
# Generous: the slowest test takes some twenty seconds under the sanitizers on a busy
# machine, and a test that hangs should not hold the run for the default 25 minutes.
test_timeout=300

stage_started=0
stage() {
  stage_started=$SECONDS
  echo "== $*"
}
stage_done() {
  echo "   done in $((SECONDS - stage_started)) s"
}

build() {  # build DIR [CMAKE OPTIONS...] -- [TARGETS...]
  local dir=$1
  shift
  local options=()
  while [[ $# -gt 0 && $1 != "--" ]]; do
    options+=("$1")
    shift
  done
  [[ $# -gt 0 ]] && shift
  local targets=()
  [[ $# -gt 0 ]] && targets=(--target "$@")
  cmake -S . -B "$dir" "${options[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs" "${targets[@]}" >"$dir/build.log" 2>&1 || {
    tail -n 60 "$dir/build.log"
    echo "build in $dir failed; the whole log is $dir/build.log" >&2
    return 1
  }
}

run_tests() {  # run_tests DIR
  ctest --test-dir "$1" --output-on-failure -j"$jobs" --timeout "$test_timeout" >"$1/test.log" 2>&1 || {
    grep -v -E '^ *(Start|[0-9]+/[0-9]+ Test .*Passed)' "$1/test.log" | tail -n 200
    echo "tests in $1 failed; the whole log is $1/test.log" >&2
    return 1
  }
  grep -E 'tests passed' "$1/test.log" | sed 's/^/   /'
}

fuzz_summary() {  # fuzz_summary LOG: "RUNS runs, cov: EDGES, peak MB MB" from a finished run
  local runs coverage peak
  runs=$(awk '$1 == "stat::number_of_executed_units:" { print $2 }' "$1")
  coverage=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$1" | grep -oE 'cov: [0-9]+')
  peak=$(awk '$1 == "stat::peak_rss_mb:" { print $2 }' "$1")
  echo "$runs runs, $coverage, peak $peak MB"
}

# The targets run side by side, each on a fresh copy of its seeds, so that nothing they add
# reaches the repository and every run starts alike; what made one crash is left in
# build-fuzz/findings/TARGET/.
run_fuzzers() {
  local fuzzer name corpus dict pids=() names=() status=0
  rm -rf build-fuzz/corpus build-fuzz/findings build-fuzz/logs
  mkdir -p build-fuzz/logs
  for fuzzer in content_fuzz:content:content movie_play_fuzz:content:content input_script_fuzz:input_script:input_script; do
    IFS=: read -r name corpus dict <<<"$fuzzer"
    mkdir -p "build-fuzz/corpus/$name" "build-fuzz/findings/$name"
    cp fuzz/corpus/"$corpus"/* "build-fuzz/corpus/$name/"
    build-fuzz/fuzz/"$name" "build-fuzz/corpus/$name" -dict="fuzz/$dict.dict" -seed=1 \
      -max_total_time="$fuzz_seconds" -timeout=20 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$name/" >"build-fuzz/logs/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
  done
  for i in "${!pids[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
      echo "   $name: $(fuzz_summary "build-fuzz/logs/$name.log")"
    else
      status=1
      tail -n 60 "build-fuzz/logs/$name.log"
      echo "$name failed; the input is in build-fuzz/findings/$name/, the log in build-fuzz/logs/$name.log" >&2
    fi
  done
  return "$status"
}

stage "installing what is missing"
scripts/install-deps.sh --test
stage_done

stage "build-test: building with warnings as errors"
build build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBELORINA_WERROR=ON
stage_done
stage "build-test: running the tests"
run_tests build-test
stage_done

# Unoptimised: the sanitizers check as much, it builds in a third of the time, and the tests
# still take a minute or two.
stage "build-sanitize: building with the address and undefined-behaviour sanitizers"
build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAMBELORINA_SANITIZE=ON -DTAMBELORINA_BENCH=OFF
stage_done
stage "build-sanitize: running the tests"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1 \
  LSAN_OPTIONS=suppressions="$PWD/scripts/lsan-suppressions.txt":print_suppressions=0 \
  run_tests build-sanitize
stage_done

stage "build-fuzz: building the fuzz targets with clang"
build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTAMBELORINA_FUZZ=ON -DTAMBELORINA_BENCH=OFF \
  -- content_fuzz movie_play_fuzz input_script_fuzz
stage_done
stage "build-fuzz: running each fuzz target for $fuzz_seconds s"
run_fuzzers
stage_done

echo "all passed in $SECONDS s"
