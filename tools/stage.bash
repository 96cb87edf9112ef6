# SPDX-License-Identifier: MIT
# What the CI stages share, sourced by each: counters of passed and failed
# checks, checks whose output is the list of problems, build steps that show
# their output only when they fail, timings, the install of what is missing
# from Debian, the tally of a GoogleTest run, and the closing summary.
#
# A stage sets, before sourcing this:
#   STAGE      its name, which prefixes its messages and its closing line
#   STAGE_LOG  the file that quiet build steps write to
#   root       the top of the tree
# and ends with `stage_summary`, whose status is the stage's.

stage_passed=0
stage_failed=0
stage_failures=()
stage_timings=()
stage_started=$(date +%s.%N)

now() { date +%s.%N; }
since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.1f", end - start }'; }

# timing WHAT START: records how long WHAT took since START.
timing() { stage_timings+=("$1: $(since "$2") s"); }

pass() {
    stage_passed=$((stage_passed + 1))
    echo "ok   $1"
}

# fail NAME [DETAIL...]: a failed check, each detail on a line of its own.
fail() {
    stage_failed=$((stage_failed + 1))
    stage_failures+=("$1")
    echo "FAIL $1"
    [[ $# -lt 2 ]] || printf '     %s\n' "${@:2}"
}

# check NAME COMMAND...: passes when the command succeeds and prints nothing;
# what it prints is the list of problems.
check() {
    local name=$1 out status=0
    shift
    out=$("$@" 2>&1) || status=$?
    if [[ $status -eq 0 && -z $out ]]; then
        pass "$name"
        return
    fi
    local lines=()
    [[ -z $out ]] || mapfile -t lines <<<"$out"
    [[ $status -eq 0 ]] || lines+=("status $status")
    fail "$name" "${lines[@]}"
}

# quietly COMMAND...: a build step, niced, its output kept in $STAGE_LOG and
# shown whole only when it fails, which ends the stage.
quietly() {
    if ! nice "$@" >"$STAGE_LOG" 2>&1; then
        cat "$STAGE_LOG"
        echo "$STAGE: the build failed: $*" >&2
        exit 1
    fi
}

# build_host_suite [TARGET...]: the native end-to-end suite and TARGETs in
# build/default, as make test builds them, configured first where it has
# not been. Stages that run side by side take turns at the folder, so that
# two builds never write it at once.
build_host_suite() {
    mkdir -p "$root/build"
    (
        flock 9
        [[ -f $root/build/default/build.ninja ]] || quietly cmake --preset default
        quietly cmake --build --preset default -j 2 --target e2e_test "$@"
    ) 9>"$root/build/default.lock" || exit 1
}

# install_missing [COMMAND:PACKAGE | /PATH:PACKAGE]...: installs from Debian,
# in one go, the package of each command not on PATH and of each file that
# does not exist. Installing needs root; without it the stage ends. Where
# STAGE_WANTED names a file, the packages are added to it instead, so that
# CI installs what every stage wants in one step.
install_missing() {
    local pair what package missing=()
    for pair in "$@"; do
        what=${pair%%:*}
        package=${pair#*:}
        if [[ $what == /* ]]; then
            [[ -e $what ]] || missing+=("$package")
        else
            command -v "$what" >/dev/null || missing+=("$package")
        fi
    done
    [[ ${#missing[@]} -gt 0 ]] || return 0
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    if [[ -n ${STAGE_WANTED:-} ]]; then
        printf '%s\n' "${missing[@]}" >>"$STAGE_WANTED"
        return
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "$STAGE: ${missing[*]} missing, and installing them needs root" >&2
        exit 2
    fi
    echo "== installing ${missing[*]} from Debian"
    local start
    start=$(now)
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >/dev/null
    apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
    timing "installing ${missing[*]}" "$start"
}

# gtest_tally LOG: the counts of a GoogleTest program's report in LOG, as
# "PASSED FAILED" (FAILED empty when none failed, both empty when the
# program ended before its report).
gtest_tally() {
    local ok bad
    ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$1")
    bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:$/\1/p' "$1")
    echo "${ok:-} ${bad:-}"
}

# gtest_failed_cases LOG: the names of the cases a GoogleTest report lists
# as failed, one a line.
gtest_failed_cases() {
    awk '/listed below:$/ { listed = 1; next }
         listed && /^\[  FAILED  \]/ { sub(/^\[  FAILED  \] /, ""); sub(/, where .*/, ""); print }' "$1"
}

# first_lines COUNT: the first COUNT lines of the input, indented as a
# check's details. It reads to the end: head would leave the writer to die
# of SIGPIPE, which pipefail takes for a failure and errexit for the end of
# the stage, its summary unwritten.
first_lines() {
    awk -v count="$1" 'NR <= count { print "     " $0 }'
}

# count_gtest_run WHAT STATUS LOG: adds a GoogleTest program's cases to the
# counters; a program that ended before its report is one failure.
count_gtest_run() {
    local what=$1 status=$2 log=$3 ok bad
    read -r ok bad <<<"$(gtest_tally "$log")"
    stage_passed=$((stage_passed + ${ok:-0}))
    echo "ok   $what: ${ok:-0} cases"
    if [[ -n $bad ]]; then
        stage_failed=$((stage_failed + bad))
        stage_failures+=("$what: see $log")
        echo "FAIL $what: $bad cases"
        gtest_failed_cases "$log" | first_lines 40
    elif [[ $status -ne 0 || -z $ok ]]; then
        fail "$what: ended with status $status before its report" "see $log"
    fi
}

# count_filtered_gtest_run WHAT STATUS LOG: count_gtest_run for a run with a
# filter, where a run that passed no case fails too. GoogleTest passes a
# run whose filter selected nothing. A program run whole may have no case
# on purpose: the contract checks, in a build without assertions.
count_filtered_gtest_run() {
    local what=$1 status=$2 log=$3 ok bad
    count_gtest_run "$what" "$status" "$log"
    read -r ok bad <<<"$(gtest_tally "$log")"
    [[ $status -ne 0 || -z $ok || -n $bad || $ok -gt 0 ]] || fail "$what: no case passed" "see $log"
}

# gtest_unselected PROGRAM FILTER: each positive pattern of the GoogleTest
# filter FILTER that selects no case of PROGRAM once the negative patterns
# are applied, a line each; nothing when every pattern selects a case. A
# filter of negative patterns alone must leave a case. Requires PROGRAM to
# run on this machine.
# GoogleTest passes a run that its filter left empty, and a filter of
# several patterns loses one in silence when a suite is renamed.
gtest_unselected() {
    local program=$1 filter=$2 positive negative pattern patterns listed
    positive=${filter%%-*}
    negative=${filter:${#positive}}
    IFS=: read -ra patterns <<<"${positive:-*}"
    for pattern in "${patterns[@]}"; do
        [[ -n $pattern ]] || continue
        listed=$("$program" --gtest_list_tests --gtest_filter="$pattern$negative") || {
            echo "$program --gtest_list_tests failed"
            return 1
        }
        # A case is listed on a line of its own, indented under its suite.
        [[ $listed == *$'\n  '* ]] || echo "$pattern selects no case${negative:+ outside ${negative#-}}"
    done
}

# check_gtest_filter WHAT PROGRAM FILTER: a check that each pattern of the
# GoogleTest filter FILTER selects a case of PROGRAM.
check_gtest_filter() {
    check "$1: each pattern of the filter $3 selects a case" gtest_unselected "$2" "$3"
}

# run_gtest_filtered WHAT FILTER LOG PROGRAM [SETTING...]: the cases of the
# GoogleTest program PROGRAM that FILTER selects, run niced with the
# SETTINGs (NAME=VALUE) in its environment; its report goes to LOG and is
# counted. Each pattern of FILTER must select a case.
run_gtest_filtered() {
    local what=$1 filter=$2 log=$3 program=$4 status=0
    shift 4
    check_gtest_filter "$what" "$program" "$filter"
    env "$@" nice "$program" --gtest_filter="$filter" >"$log" 2>&1 || status=$?
    count_filtered_gtest_run "$what" "$status" "$log"
}

# run_unit_tests WHAT BUILD LOGS [WRAPPER...]: each unit test program of
# BUILD, one for each tests/unit/*_test.cpp, run once with all of its cases
# and WRAPPER (an emulator, say) in front; its report goes to
# LOGS-PROGRAM.log and its cases are counted. One process a program, not a
# case as CTest starts them: under an emulator or a sanitizer a start costs
# more than most cases take to run.
run_unit_tests() {
    local what=$1 build=$2 logs=$3 test status
    shift 3
    for test in $(unit_test_names); do
        status=0
        nice "$@" "$build/tests/unit/$test" >"$logs-$test.log" 2>&1 || status=$?
        count_gtest_run "$what: $test" "$status" "$logs-$test.log"
    done
}

# run_e2e_halves WHAT FILTER LOGS [SETTING...]: the cases FILTER picks from
# make test's end-to-end suite, in two halves at once, each a process with
# the SETTINGs (NAME=VALUE) in its environment; each half's report goes to
# LOGS-N.log and is counted. Each pattern of FILTER must select a case. A
# half a process, not a case: under a wrapper or a sanitizer a start costs
# more than most cases take to run.
run_e2e_halves() {
    local what=$1 filter=$2 logs=$3 shard pids=() status
    shift 3
    check_gtest_filter "$what" "$root/build/default/tests/e2e/e2e_test" "$filter"
    for shard in 0 1; do
        env "$@" GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard \
            nice "$root/build/default/tests/e2e/e2e_test" --gtest_filter="$filter" >"$logs-$shard.log" 2>&1 &
        pids+=($!)
    done
    for shard in 0 1; do
        status=0
        wait "${pids[shard]}" || status=$?
        count_filtered_gtest_run "$what, half $((shard + 1)) of 2" "$status" "$logs-$shard.log"
    done
}

# unit_test_names: the unit test programs, one for each tests/unit/*_test.cpp,
# a line each.
unit_test_names() {
    local source
    for source in "$root"/tests/unit/*_test.cpp; do
        basename "$source" .cpp
    done
}

# fuzz_target_names: the fuzz targets that fuzz/targets names, a line each.
fuzz_target_names() {
    cat "$root/fuzz/targets"
}

# count_passed COUNT WHAT: COUNT checks passed, reported as one line, as a
# test runner's report gives them.
count_passed() {
    stage_passed=$((stage_passed + $1))
    echo "ok   $2"
}

# count_failed COUNT WHAT [DETAIL...]: COUNT checks failed, reported as one
# failure, each detail on a line of its own.
count_failed() {
    stage_failed=$((stage_failed + $1))
    stage_failures+=("$2")
    echo "FAIL $2"
    [[ $# -lt 3 ]] || printf '     %s\n' "${@:3}"
}

# timing_each WHAT START COUNT: records how long one of COUNT runs of WHAT
# took, on the mean, since START.
timing_each() {
    stage_timings+=("$1: $(awk -v t="$(since "$2")" -v n="$3" 'BEGIN { printf "%.2f", t / n }') s")
}

# count_ctest_run WHAT STATUS LOG: adds the cases of a CTest run's report in
# LOG to the counters, its failed cases listed; a run that ended before its
# report, or with a failure of its own, is one failure.
count_ctest_run() {
    local what=$1 status=$2 log=$3 summary total bad
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" || true)
    if [[ -z $summary ]]; then
        fail "$what: CTest ended with status $status before its report" "see $log"
        return
    fi
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of .*/\1/' <<<"$summary")
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    count_passed $((total - bad)) "$what: $((total - bad)) cases"
    if [[ $bad -gt 0 ]]; then
        count_failed "$bad" "$what: $bad cases: see $log"
        sed -n '/The following tests FAILED:/,$p' "$log" | first_lines 40
    elif [[ $status -ne 0 ]]; then
        fail "$what: CTest ended with status $status" "see $log"
    fi
}

# The timings, the failed checks and "STAGE: N passed, N failed"; the status
# is 1 when any check failed.
stage_summary() {
    echo
    echo "== summary"
    [[ ${#stage_timings[@]} -eq 0 ]] || printf '   %s\n' "${stage_timings[@]}"
    echo "   whole run: $(since "$stage_started") s"
    [[ $stage_failed -eq 0 ]] || printf 'failed: %s\n' "${stage_failures[@]}"
    echo "$STAGE: $stage_passed passed, $stage_failed failed"
    [[ $stage_failed -eq 0 ]]
}
