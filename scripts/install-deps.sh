#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tarvex needs, and
# any further packages named as arguments (what a measuring script needs).
# Does nothing when everything is already there; otherwise refreshes the
# package lists once and installs what is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-translations-l10n libcli11-dev nlohmann-json3-dev
  libxlsxwriter-dev libzip-dev libexpat1-dev
  clang clang-tidy libclang-rt-dev
  xvfb xauth
  desktop-file-utils appstream dpkg-dev file
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
