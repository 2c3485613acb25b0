#!/usr/bin/env bash
# Checks that every project include points down the layers:
#   modules/api <- fields <- engine <- modules/loader, workbook <- text <- app, cli
# and that a country module sees the module api only. With --graph, prints
# which folders each folder includes. Exits 1 on the first wrong arrow.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders each layer may include besides its own.
declare -A allowed=(
  [modules/api]=""
  [fields]="modules/api"
  [engine]="fields modules/api"
  [modules/loader]="engine fields modules/api"
  [workbook]="engine fields modules/api"
  [text]="workbook modules/loader engine fields modules/api"
  [modules/mk]="modules/api" [modules/pl]="modules/api" [modules/gr]="modules/api"
  [modules/ro]="modules/api" [modules/sk]="modules/api"
  [cli]="text workbook modules/loader engine fields modules/api"
  [app]="app text workbook modules/loader engine fields modules/api"
)

# The layer folder a header path belongs to.
layer_of() {
  case "$1" in
    modules/*/*) echo "${1%/*}" ;;
    app/*) echo app ;;
    *) echo "${1%%/*}" ;;
  esac
}

status=0
declare -A graph=()
for folder in "${!allowed[@]}"; do
  while IFS= read -r line; do
    file="${line%%:*}"
    target="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")"
    to="$(layer_of "$target")"
    [ "$to" = "$folder" ] && continue
    graph["$folder"]+=" $to"
    if [[ " ${allowed[$folder]} " != *" $to "* ]]; then
      echo "check-layers: $file includes $target: $folder may not look at $to" >&2
      status=1
    fi
  done < <(grep -rHE '^#include "' --include='*.h' --include='*.cc' "$folder" 2>/dev/null |
           grep -v "^$folder/[^:]*/.*" || true; \
           [ "$folder" = app ] && grep -rHE '^#include "' --include='*.h' --include='*.cc' app/qt || true)
done

if [ "${1:-}" = "--graph" ]; then
  for folder in modules/api fields engine modules/loader text modules/mk modules/pl modules/gr \
                modules/ro modules/sk cli app; do
    targets="$(tr ' ' '\n' <<<"${graph[$folder]:-}" | sort -u | grep -v '^$' | paste -sd' ' || true)"
    echo "$folder -> ${targets:-(nothing)}"
  done
fi
if [ $status -eq 0 ]; then echo "check-layers: every include points down the layers"; fi
exit $status
