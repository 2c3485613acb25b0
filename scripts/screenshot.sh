#!/usr/bin/env bash
# Renders the desktop program on a real X server (Xvfb), with a small CSV
# source analysed (its best type preselected) and converted into a register
# image, one name too long for it and one bar code with a wrong check digit,
# and saves, with the built-in rules (English) and with the Slovak module
# (Slovak items, "-sk" before ".png"):
#   docs/main-dialog.png     the dialog after the conversion
#   docs/loss-details.png    the Details table of what it lost
#   docs/country-choice.png  the choice of the country module, its list open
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
  '3;Mlieko polotucne 1,5 % tuku 1l;0.89;0;0;1;1;1;1;1;1;8;2;0;8590000000039;40.000' \
  '4;Maslo 250g;2.49;0;0;1;1;1;1;1;1;8;2;0;8590000000046;12.000' \
  '5;Jablka kg;1.35;0;0;1;1;1;1;1;1;8;2;0;8590000000054;18.500' \
  >"$shop/items.csv"
# The same items as the Slovak module writes them (CP1250).
printf '%s\r\n' \
  '1;Rožok;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000015;25.000' \
  '2;Chlieb tmavý;1.20;0;0;1;1;1;1;1;1;8;2;0;8590000000022;7.500' \
  '3;Mlieko polotučné 1,5 % tuku 1l;0.89;0;0;1;1;1;1;1;1;8;2;0;8590000000039;40.000' \
  '4;Maslo 250g;2.49;0;0;1;1;1;1;1;1;8;2;0;8590000000046;12.000' \
  '5;Jablká kg;1.35;0;0;1;1;1;1;1;1;8;2;0;8590000000054;18.500' |
  iconv -f UTF-8 -t CP1250 >"$shop/tovar.csv"
cd "$repo"
# What the dialog keeps (its last folder) stays in the throw-away home.
export XDG_CONFIG_HOME="$home/.config"
for scene in dialog:main-dialog details:loss-details country:country-choice; do
  for country in EN SK; do
    source="$shop/items.csv" picture="docs/${scene#*:}.png" module=()
    rm -f "$XDG_CONFIG_HOME/tarvex/country"
    if [ "$country" = SK ]; then
      source="$shop/tovar.csv" picture="docs/${scene#*:}-sk.png" module=(SK)
      # As after choosing it: the country choice shows it chosen.
      mkdir -p "$XDG_CONFIG_HOME/tarvex"
      echo SK >"$XDG_CONFIG_HOME/tarvex/country"
    fi
    rm -f "$shop"/*.plu*  # each run writes a new file: no question to replace one
    xvfb-run -a -s "-screen 0 1024x768x24" build/tests/app_screenshot "${scene%%:*}" \
      "$source" "$picture" 5 "${module[@]}"
    echo "saved $picture"
  done
done
SHOOT
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
  unshare --mount bash -c "mount --make-rprivate / && mount -t tmpfs tarvex-home /home &&
    bash '$work/shoot.sh' /home '$PWD'"
else
  bash "$work/shoot.sh" "$work" "$PWD"
fi
