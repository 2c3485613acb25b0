#!/usr/bin/env bash
# Installs what is missing, builds Tarvex and starts it: the desktop program
# without arguments, the command-line tool tarvex-cli with them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" >/dev/null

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
