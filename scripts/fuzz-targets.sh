# Sourced by scripts/fuzz.sh and scripts/fuzz-against.sh: the fuzz targets
# and the sanitizer options they run with, so that both scripts run a target
# the same way.

# target:seed folder[:longest input] (4096 bytes unless said: workbooks are
# zip files, whose seeds are larger)
fuzz_targets=(source:corpus source_reader:corpus-reader register_image:corpus-register orvikb:corpus
  writer:corpus-writer module_hooks:corpus-hooks workbook:corpus-workbook:16384)

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Each input runs on its own and frees far less than 64 MiB, so a quarantine
# of that size (AddressSanitizer's default is 256) still holds all it freed
# and catches a use after free within it, while the fuzzer's memory stays in
# the cache (13 % less time per input for the source analysis). Options
# given by the caller come after, and win.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
