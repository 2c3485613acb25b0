# bash completion for tarvex-cli: commands, options, their choices and the
# conversion types with their names.
_tarvex_cli_types() {
  tarvex-cli types 2>/dev/null | cut -f1
  echo csv xlsx ods
}
# The ids --to takes: the types that can be written, and the workbooks.
_tarvex_cli_writable_types() {
  tarvex-cli types 2>/dev/null | awk -F'\t' '$4 == "write" { print $1 }'
  echo csv xlsx ods
}

_tarvex_cli() {
  local cur prev words cword
  _init_completion || return
  local commands="types detect show convert diff country"
  local csv="--item-separator --string-separator --decimals --decimal-separator --encoding --columns"
  case "$prev" in
    --item-separator) COMPREPLY=($(compgen -W "comma semicolon" -- "$cur")); return ;;
    --string-separator) COMPREPLY=($(compgen -W "none quotes apostrophe" -- "$cur")); return ;;
    --decimals) COMPREPLY=($(compgen -W "0 1 2 3" -- "$cur")); return ;;
    --decimal-separator) COMPREPLY=($(compgen -W "ignore use" -- "$cur")); return ;;
    --encoding|--output-encoding) COMPREPLY=($(compgen -W "codepage utf-8" -- "$cur")); return ;;
    -f|--from|--from-a|--from-b) COMPREPLY=($(compgen -W "$(_tarvex_cli_types)" -- "$cur")); return ;;
    -t|--to) COMPREPLY=($(compgen -W "$(_tarvex_cli_writable_types)" -- "$cur")); return ;;
    --limit|-j|--jobs|--columns) return ;;
    --country) COMPREPLY=($(compgen -W "MK PL GR RO SK none" -- "$cur")); return ;;
    -o|--output|--report) _filedir; return ;;
  esac
  local command="" word
  for word in "${words[@]:1:cword-1}"; do
    case "$word" in types|detect|show|convert|diff|country) command="$word"; break ;; esac
  done
  case "$command" in
    "") COMPREPLY=($(compgen -W "$commands --country --help --version" -- "$cur")) ;;
    country)
      if [[ $prev == set ]]; then
        COMPREPLY=($(compgen -W "MK PL GR RO SK none" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "set --help" -- "$cur"))
      fi ;;
    types) COMPREPLY=($(compgen -W "--json --help" -- "$cur")) ;;
    detect) [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--json $csv --help" -- "$cur")) || _filedir ;;
    diff) [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--from-a --from-b --all --json $csv --help" -- "$cur")) || _filedir ;;
    show) [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--from --limit --json --all $csv --help" -- "$cur")) || _filedir ;;
    convert)
      [[ $cur == -* ]] &&
        COMPREPLY=($(compgen -W "--from --to --output --jobs --verbose --report --strict --force --no-clobber --output-encoding $csv --help" -- "$cur")) ||
        _filedir ;;
  esac
}
complete -F _tarvex_cli tarvex-cli
