#!/usr/bin/env bash
# Times one fuzz target of this tree against the same target of an earlier
# commit: each side runs the same fixed number of inputs from the target's
# committed seeds with the same random seed, the two sides in turn, and the
# fastest CPU time of each side is printed with their ratio. A fuzzer's own
# inputs/s move by a third from run to run on a shared machine; this figure
# moves by a few per cent. Both sides run as scripts/fuzz.sh runs them
# (scripts/fuzz-targets.sh).
# Usage: scripts/fuzz-against.sh COMMIT [target] [inputs] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:?usage: scripts/fuzz-against.sh COMMIT [target] [inputs] [rounds]}"
target="${2:-source}"
inputs="${3:-30000}"
rounds="${4:-5}"

. scripts/fuzz-targets.sh
corpus=""
for entry in "${fuzz_targets[@]}"; do
  IFS=: read -r name seeds longest _ <<<"$entry"
  [ "$name" = "$target" ] && corpus="$seeds" && break
done
[ -n "$corpus" ] || { echo "fuzz-against: unknown target $target" >&2; exit 64; }
longest="${longest:-4096}"

other="$(mktemp -d)"
work="$(mktemp -d)"
trap 'git worktree remove --force "$other" >/dev/null 2>&1 || rm -rf "$other"; rm -rf "$work"' EXIT
git worktree add --detach "$other" "$commit" >/dev/null 2>&1
for tree in . "$other"; do
  CC=clang CXX=clang++ cmake -S "$tree" -B "$tree/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVEX_BUILD_FUZZ=ON -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=OFF >/dev/null
  cmake --build "$tree/build-fuzz" --target "${target}_fuzzer" -j "$(nproc)" >/dev/null
done

for ((r = 0; r < rounds; r++)); do
  for side in then now; do
    fuzzer="build-fuzz/fuzz/${target}_fuzzer"
    [ "$side" = then ] && fuzzer="$other/build-fuzz/fuzz/${target}_fuzzer"
    rm -rf "$work/corpus"
    mkdir "$work/corpus"
    TIMEFORMAT="$side %U %S"
    { time "$fuzzer" -seed=1 -runs="$inputs" -max_len="$longest" "$work/corpus" "fuzz/$corpus" \
      >/dev/null 2>&1; } 2>&1
  done
done | awk -v target="$target" -v inputs="$inputs" '
            { t = $2 + $3; if (!($1 in best) || t < best[$1]) best[$1] = t }
            END { printf "%s_fuzzer, %d inputs: then %.2f s, now %.2f s CPU, %.3fx\n",
                         target, inputs, best["then"], best["now"], best["now"] / best["then"] }'
