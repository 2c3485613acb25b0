#!/usr/bin/env bash
# Installs what is missing, builds Tarvex and starts it: the desktop program
# without arguments, the command-line tool tarvex-cli with them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The build's progress: one line rewritten in place on a terminal, a line a
# step elsewhere; the compiler's own output goes to the log only.
progress() {
  awk -v terminal="$([ -t 2 ] && echo 1)" '
    /^\[[1-9][0-9]*\/[0-9]+\]/ {
      steps++
      if (terminal) printf "\r\033[Krun: %s", substr($0, 1, 100); else print "run: " $0
      fflush()
    }
    END {
      if (steps && terminal) print ""
      if (!steps) print "run: the build is up to date"
    }'
}

echo "run: checking the packages Tarvex needs (scripts/install-deps.sh)" >&2
"$root/scripts/install-deps.sh"
mkdir -p "$root/build"
log="$root/build/run.log"
echo "run: building Tarvex in build/ (the first build takes a few minutes; its output: build/run.log)" >&2
if ! cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1 ||
  ! cmake --build "$root/build" -j "$(nproc)" 2>&1 | tee -a "$log" | progress >&2; then
  tail -n 40 "$log" >&2
  echo "run: the build failed; the whole output is in $log" >&2
  exit 1
fi

if [ $# -gt 0 ]; then
  program="$root/build/cli/tarvex-cli"
else
  program="$root/build/app/tarvex"
fi
if [ ! -x "$program" ]; then
  echo "run: $(basename "$program") is not part of this build yet" >&2
  exit 1
fi
exec "$program" "$@"
