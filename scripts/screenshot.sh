#!/usr/bin/env bash
# Renders the main dialog on a real X server (Xvfb), with a small CSV source
# analysed (its best type preselected) and converted into a register image,
# and saves the picture as docs/main-dialog.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target app_screenshot -j "$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shop="$work/Documents/Shop"
mkdir -p "$shop"
printf '%s\r\n' \
  '1;Rozok;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000017;25.000' \
  '2;Chlieb;1.20;0;0;1;1;1;1;1;1;8;2;0;8590000000024;7.500' \
  '3;Mlieko 1l;0.89;0;0;1;1;1;1;1;1;8;2;0;8590000000031;40.000' \
  '4;Maslo 250g;2.49;0;0;1;1;1;1;1;1;8;2;0;8590000000048;12.000' \
  '5;Jablka kg;1.35;0;0;1;1;1;1;1;1;8;2;0;8590000000055;18.500' \
  > "$shop/items.csv"
mkdir -p docs
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/app_screenshot "$shop/items.csv" docs/main-dialog.png 5
echo "saved docs/main-dialog.png"
