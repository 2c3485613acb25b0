#!/usr/bin/env bash
# Checks the bash completion of tarvex-cli against the program: the script
# parses, every command and option that `tarvex-cli COMMAND --help` lists
# is offered, and the type ids after --from and --to are the ones `types`
# marks readable and writable. Usage: scripts/check-completion.sh PATH-TO-tarvex-cli
set -euo pipefail
cd "$(dirname "$0")/.."
cli="$1"
script=completion/tarvex-cli.bash
bash -n "$script"
status=0
for command in types detect show convert diff check update merge country; do
  grep -q "\b$command\b" "$script" || { echo "check-completion: command $command missing" >&2; status=1; }
  for option in $("$cli" "$command" --help | grep -oE '^\s+(-[a-z],)?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
    grep -q -- "$option" "$script" ||
      { echo "check-completion: $command $option missing" >&2; status=1; }
  done
done

# What the completion offers after WORDS... (the last one being completed),
# one a line, with the few bash-completion helpers it uses stood in for.
offered() {
  PATH="$(cd "$(dirname "$cli")" && pwd):$PATH" bash -c '
    _init_completion() { cur="${COMP_WORDS[COMP_CWORD]}"; prev="${COMP_WORDS[COMP_CWORD-1]}"
                         words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
    _filedir() { COMPREPLY=(); }
    source "$0"
    COMP_WORDS=(tarvex-cli "$@"); COMP_CWORD=$#
    _tarvex_cli
    printf "%s\n" "${COMPREPLY[@]}"' "$script" "$@" | sort
}
# The type ids: those `types` marks readable after --from, writable after --to.
ids() { { "$cli" types | awk -F'\t' -v c="$1" '$c != "-" { print $1 }'; echo csv; echo xlsx; echo ods; } | sort; }
for option in --from --to; do
  column=3
  [ "$option" = --to ] && column=4
  if ! diff <(ids $column) <(offered convert "$option" "") >/dev/null; then
    echo "check-completion: convert $option offers $(offered convert "$option" "" | tr '\n' ' ')" >&2
    status=1
  fi
done
# Types no conversion reads are never offered as a source.
for id in 10 17 18; do
  if offered show --from "" | grep -qx "$id"; then
    echo "check-completion: show --from offers type $id, which cannot be read" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-completion: every command and option is completed, type ids by what they can do"
exit $status
