#!/usr/bin/env bash
# Renders the main dialog on a real X server (Xvfb), with a small CSV source
# analysed (its best type preselected) and converted into a register image,
# and saves the pictures as docs/main-dialog.png (built-in rules) and
# docs/main-dialog-sk.png (the Slovak module, Slovak items).
#
# The source stands in a shop's folder, /home/jana/Documents/Shop, as a user
# would have it: as root, in a mount namespace of its own with an empty
# /home, so nothing is made on this machine; otherwise in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target app_screenshot nomu_SK -j "$(nproc)" >/dev/null
mkdir -p docs

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/shoot.sh" <<'SHOOT'
set -euo pipefail
home=$1 repo=$2
shop="$home/jana/Documents/Shop"
mkdir -p "$shop"
printf '%s\r\n' \
  '1;Rozok;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000015;25.000' \
  '2;Chlieb;1.20;0;0;1;1;1;1;1;1;8;2;0;8590000000022;7.500' \
  '3;Mlieko 1l;0.89;0;0;1;1;1;1;1;1;8;2;0;8590000000039;40.000' \
  '4;Maslo 250g;2.49;0;0;1;1;1;1;1;1;8;2;0;8590000000046;12.000' \
  '5;Jablka kg;1.35;0;0;1;1;1;1;1;1;8;2;0;8590000000053;18.500' \
  >"$shop/items.csv"
# The same items as the Slovak module writes them (CP1250).
printf '%s\r\n' \
  '1;Rožok;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000015;25.000' \
  '2;Chlieb tmavý;1.20;0;0;1;1;1;1;1;1;8;2;0;8590000000022;7.500' \
  '3;Mlieko polotučné 1l;0.89;0;0;1;1;1;1;1;1;8;2;0;8590000000039;40.000' \
  '4;Maslo 250g;2.49;0;0;1;1;1;1;1;1;8;2;0;8590000000046;12.000' \
  '5;Jablká kg;1.35;0;0;1;1;1;1;1;1;8;2;0;8590000000053;18.500' |
  iconv -f UTF-8 -t CP1250 >"$shop/tovar.csv"
cd "$repo"
# What the dialog keeps (its last folder) stays in the throw-away home.
export XDG_CONFIG_HOME="$home/.config"
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/app_screenshot "$shop/items.csv" \
  docs/main-dialog.png 5
xvfb-run -a -s "-screen 0 1024x768x24" build/tests/app_screenshot "$shop/tovar.csv" \
  docs/main-dialog-sk.png 5 SK
SHOOT
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
  unshare --mount bash -c "mount --make-rprivate / && mount -t tmpfs tarvex-home /home &&
    bash '$work/shoot.sh' /home '$PWD'"
else
  bash "$work/shoot.sh" "$work" "$PWD"
fi
echo "saved docs/main-dialog.png and docs/main-dialog-sk.png"
