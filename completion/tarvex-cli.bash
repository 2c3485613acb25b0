# bash completion for tarvex-cli: commands, options, their choices and the
# type ids: only those that can be read after --from, only those that can
# be written after --to.
# The ids --from takes: the types that can be read, and the workbooks.
_tarvex_cli_readable_types() {
  tarvex-cli types 2>/dev/null | awk -F'\t' '$3 != "-" { print $1 }'
  echo csv xlsx ods
}
# The ids --to takes: the types that can be written, and the workbooks.
_tarvex_cli_writable_types() {
  tarvex-cli types 2>/dev/null | awk -F'\t' '$4 != "-" { print $1 }'
  echo csv xlsx ods
}

_tarvex_cli() {
  local cur prev words cword
  _init_completion || return
  local commands="types detect show convert diff check update merge country"
  local csv="--item-separator --string-separator --decimals --decimal-separator --encoding --columns"
  case "$prev" in
    --item-separator) COMPREPLY=($(compgen -W "comma semicolon" -- "$cur")); return ;;
    --string-separator) COMPREPLY=($(compgen -W "none quotes apostrophe" -- "$cur")); return ;;
    --decimals) COMPREPLY=($(compgen -W "0 1 2 3" -- "$cur")); return ;;
    --decimal-separator) COMPREPLY=($(compgen -W "ignore use" -- "$cur")); return ;;
    --encoding|--output-encoding) COMPREPLY=($(compgen -W "codepage utf-8" -- "$cur")); return ;;
    --by) COMPREPLY=($(compgen -W "plu barcode" -- "$cur")); return ;;
    --prefer) COMPREPLY=($(compgen -W "ours theirs" -- "$cur")); return ;;
    --fields) COMPREPLY=($(compgen -W "name barcode price stock flag6 flag7 printStockInReport allowNegativeStock allowFractions salesUnit vatLevel department saleMode priceRegulation extraNumber amount22 real23 code24 code25 code26" -- "$cur")); return ;;
    -f|--from|--from-a|--from-b|--from-master|--from-changes) COMPREPLY=($(compgen -W "$(_tarvex_cli_readable_types)" -- "$cur")); return ;;
    -t|--to|--for) COMPREPLY=($(compgen -W "$(_tarvex_cli_writable_types)" -- "$cur")); return ;;
    --limit|-j|--jobs|--columns) return ;;
    --country) COMPREPLY=($(compgen -W "MK PL GR RO SK none" -- "$cur")); return ;;
    -o|--output|--report) _filedir; return ;;
  esac
  local command="" word
  for word in "${words[@]:1:cword-1}"; do
    case "$word" in types|detect|show|convert|diff|check|update|merge|country) command="$word"; break ;; esac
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
    check) [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--from --for --json $csv --help" -- "$cur")) || _filedir ;;
    show) [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--from --limit --json --all $csv --help" -- "$cur")) || _filedir ;;
    update)
      [[ $cur == -* ]] &&
        COMPREPLY=($(compgen -W "--from-master --from-changes --by --fields --add --delete-missing --dry-run --json --to --output --verbose --report --strict --output-encoding $csv --help" -- "$cur")) ||
        _filedir ;;
    merge)
      [[ $cur == -* ]] &&
        COMPREPLY=($(compgen -W "--by --prefer --json --to --output --verbose --report --strict --output-encoding ${csv% --columns} --help" -- "$cur")) ||
        _filedir ;;
    convert)
      [[ $cur == -* ]] &&
        COMPREPLY=($(compgen -W "--from --to --output --jobs --verbose --report --strict --force --no-clobber --accept-changes -b --backup --suffix --output-encoding $csv --help" -- "$cur")) ||
        _filedir ;;
  esac
}
complete -F _tarvex_cli tarvex-cli
