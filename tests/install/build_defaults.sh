#!/usr/bin/env bash
# A configuration as a packager makes it, from the sources alone and without GoogleTest or Google
# Benchmark to be found: it succeeds, names the Release build type, builds no test, and compiles
# the programs optimised, with assertions off and without -Werror. Asked for the tests, the same
# configuration says that GoogleTest is missing.
# Usage: build_defaults.sh <source directory>
set -euo pipefail

source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

without_test_libraries=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
cmake -S "$source" -B "$work/build" "${without_test_libraries[@]}" >"$work/log" 2>&1 ||
    fail "the configuration without GoogleTest failed:"$'\n'"$(cat "$work/log")"

cache=$work/build/CMakeCache.txt
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$cache" ||
    fail "the build type is not Release: $(grep '^CMAKE_BUILD_TYPE:' "$cache")"
grep -qx 'TARVEX_BUILD_TESTS:BOOL=OFF' "$cache" || fail "the tests are built without being asked for"

targets=$(cmake --build "$work/build" --target help)
for target in tarvex tarvex-batch tarvex_programs tarvex_language_template; do
    grep -qE "^\.\.\. $target( |$)" <<<"$targets" || fail "there is no target $target"
done
if grep -E '_tests|bench|reference' <<<"$targets"; then
    fail "a test or benchmark target is configured"
fi

# Every source of the programs is compiled optimised and with assertions off; no warning stops
# the build.
python3 - "$work/build/compile_commands.json" "$source" <<'PY' || fail "the programs are not compiled as a Release build"
import json, sys
commands, source = json.load(open(sys.argv[1])), sys.argv[2]
programs = [c for c in commands if c["file"].startswith(source + "/src/")]
assert len(programs) > 50, len(programs)
for c in programs:
    flags = c["command"].split()
    if "-O3" not in flags or "-DNDEBUG" not in flags or "-Werror" in flags:
        sys.exit(c["file"] + ": " + c["command"])
PY

if cmake -S "$source" -B "$work/with-tests" "${without_test_libraries[@]}" \
    -DTARVEX_BUILD_TESTS=ON >"$work/log" 2>&1; then
    fail "the tests were configured without GoogleTest"
fi
grep -q GTest "$work/log" || fail "the failed configuration does not name GoogleTest"
echo "PASS"
