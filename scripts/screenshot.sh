#!/usr/bin/env bash
# Renders the main dialog, with a small CSV source analysed, on a real X
# server (Xvfb) and saves the picture as docs/main-dialog.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target app_screenshot -j "$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/shop"
printf '1;Rozok;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000017;25.000\r\n2;Chlieb;1.20;0;0;1;1;1;1;1;1;8;2;0;8590000000024;7.500\r\n' \
  > "$work/shop/items.csv"
mkdir -p docs
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/app_screenshot "$work/shop/items.csv" docs/main-dialog.png
echo "saved docs/main-dialog.png"
