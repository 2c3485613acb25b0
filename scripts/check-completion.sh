#!/usr/bin/env bash
# Checks the bash completion of tarvex-cli against the program: the script
# parses, and every command and option that `tarvex-cli COMMAND --help` lists
# is offered. Usage: scripts/check-completion.sh PATH-TO-tarvex-cli
set -euo pipefail
cd "$(dirname "$0")/.."
cli="$1"
script=completion/tarvex-cli.bash
bash -n "$script"
status=0
for command in types detect show convert diff check country; do
  grep -q "\b$command\b" "$script" || { echo "check-completion: command $command missing" >&2; status=1; }
  for option in $("$cli" "$command" --help | grep -oE '^\s+(-[a-z],)?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
    grep -q -- "$option" "$script" ||
      { echo "check-completion: $command $option missing" >&2; status=1; }
  done
done
[ $status -eq 0 ] && echo "check-completion: every command and option is completed"
exit $status
