#!/usr/bin/env bash
# Builds Tarvex as it is shipped and checks what a system gets:
#  - `cmake --install --strip` into a temporary prefix: the programs run from
#    there, find their manual and, with --country, the installed modules;
#  - the desktop entry and the AppStream metadata pass their validators;
#  - `cpack -G DEB` makes a package whose dependencies come from the
#    binaries and name what they load at run time (the SVG icon engine, the
#    workbook libraries), recommending bash-completion; unpacked into a throw-away root, its programs run
#    the same way, and lintian finds no error in it.
# Usage: scripts/package.sh [BUILD-FOLDER]   (default: build-package)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/scripts/install-deps.sh" lintian
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

fail() { echo "package: $*" >&2; exit 1; }

# Runs the installed programs under `prefix` and checks what they say.
check_tree() {
  local prefix="$1" cli="$1/bin/tarvex-cli" app="$1/bin/tarvex"
  "$cli" types | grep -q $'^19\tOrvikB\tread\twrite' || fail "$cli types: no readable type 19"
  "$cli" --version | head -1 | grep -qx 'tarvex-cli (Tarvex) 2.00' || fail "$cli --version"
  "$cli" --country SK --version | grep -qx 'Tarveks ver.2.00 SK' ||
    fail "$cli --country SK: the installed module was not bound"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app" --version | head -1 |
    grep -qx 'tarvex (Tarvex) 2.00' || fail "$app --version"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app" --help |
    grep -qx "The manual: $prefix/share/tarvex/help/index.html" || fail "$app: manual not found"
  desktop-file-validate "$prefix/share/applications/org.tarvex.tarvex.desktop"
  for page in tarvex tarvex-cli; do
    zcat "$prefix/share/man/man1/$page.1.gz" | grep -q '^\.TH' || fail "man page $page.1.gz"
  done
  appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/org.tarvex.tarvex.metainfo.xml" |
    grep -q '^✔ Validation was successful.$' || fail "AppStream metadata: not pedantic-clean"
  for size in 16 24 32 48 64 128 256; do
    file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/org.tarvex.tarvex.png" |
      grep -q "PNG image data, $size x $size" || fail "icon $size"
  done
  if file -b "$cli" | grep -q "not stripped"; then fail "$cli is not stripped"; fi
}

# 1. cmake --install into a temporary prefix (moved afterwards: a relocated
#    install must still find its manual and modules).
cmake --install "$build" --prefix "$work/staged" --strip >/dev/null
mv "$work/staged" "$work/prefix"
check_tree "$work/prefix"
echo "package: installed tree:"
(cd "$work/prefix" && find . -type f | sort | sed 's/^\./  /')

# 2. The Debian package.
(cd "$build" && rm -f tarvex_*.deb && cpack -G DEB >/dev/null)
deb="$(ls "$build"/tarvex_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package: $(basename "$deb"): Depends: $depends"
for library in libc6 libstdc++6 libqt6widgets6 libqt6svg6 libzip4 libxlsxwriter4; do
  grep -q "$library" <<<"$depends" || fail "$deb does not depend on $library"
done
recommends="$(dpkg-deb -f "$deb" Recommends)"
echo "package: $(basename "$deb"): Recommends: $recommends"
grep -qw bash-completion <<<"$recommends" || fail "$deb does not recommend bash-completion"
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/'; then fail "files outside /usr"; fi
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr"
# Errors fail the package; warnings are shown.
lint=0
findings="$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)" || lint=$?
grep -v 'running with root privileges' <<<"$findings" || true
[ "$lint" -eq 0 ] || fail "lintian: errors in $deb"
echo "package: $(basename "$deb") installs, runs and validates"
