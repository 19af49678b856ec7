#!/usr/bin/env bash
# Builds the libFuzzer targets against Qt6Core and runs each for a bounded time.
#   fuzz/run.sh [seconds-per-target]      (default 60)
# Output, corpora and crash inputs go to fuzz-out/ at the top of the checkout.
# Exits non-zero when a target finds an input that breaks one of its checks.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
out="$root/fuzz-out"

# clang 14 with its sanitizer and libFuzzer runtimes.
if ! command -v clang++-14 >/dev/null 2>&1 || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
    # shellcheck source=scripts/as-root.sh
    source "$root/scripts/as-root.sh"
    as_root apt-get update
    as_root apt-get install -y clang-14 libclang-rt-14-dev
fi
if ! pkg-config --exists Qt6Core; then
    echo "Qt6Core development files are missing (qt6-base-dev)" >&2
    exit 2
fi

mkdir -p "$out/bin" "$out/artifacts"
flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/src" $(pkg-config --cflags Qt6Core))
libs=($(pkg-config --libs Qt6Core))

# target name, then the sources it needs
build() {
    local name=$1; shift
    echo "== building $name"
    clang++-14 "${flags[@]}" "$@" "${libs[@]}" -o "$out/bin/$name"
}
build numbertext_fuzzer fuzz/numbertext_fuzzer.cpp src/controls/NumberText.cpp src/controls/NumberKeyFilter.cpp
build namedparameters_fuzzer fuzz/namedparameters_fuzzer.cpp src/data/NamedParameters.cpp

# Seeds: the checked-in ones, and for the lexer every statement of the module.
mkdir -p "$out/corpus/numbertext" "$out/corpus/namedparameters"
cp -n fuzz/seeds/numbertext/* "$out/corpus/numbertext/" 2>/dev/null || true
cp -n fuzz/seeds/namedparameters/* "$out/corpus/namedparameters/" 2>/dev/null || true
find src -name '*.sql' -print0 | while IFS= read -r -d '' f; do
    cp -n "$f" "$out/corpus/namedparameters/$(echo "$f" | tr '/' '_')"
done

status=0
run() {
    local name=$1 corpus=$2
    echo "== running $name for ${seconds}s"
    if ! "$out/bin/$name" "$out/corpus/$corpus" -max_total_time="$seconds" -max_len=4096 \
        -artifact_prefix="$out/artifacts/$name-" -print_final_stats=1 >"$out/$name.log" 2>&1; then
        echo "!! $name found a failing input; see $out/$name.log and $out/artifacts/" >&2
        tail -n 30 "$out/$name.log" >&2
        status=1
    else
        grep -E '^(Done|stat::number_of_executed_units)' "$out/$name.log" || true
    fi
}
run numbertext_fuzzer numbertext
run namedparameters_fuzzer namedparameters
exit $status
