# Sourced by scripts/fuzz.sh and scripts/fuzz-against.sh: the fuzz targets
# and the sanitizer options they run with, so that both scripts run a target
# the same way.

# target:seed folder[:longest input[:libFuzzer options]] (4096 bytes unless
# said). Workbooks are zip files up to 256 KB here, whose parts unpack to
# far more: an input that takes 2 s, or a block of 256 MB, is a crash, as
# the readers promise bounded work, and a dictionary of their XML and zip
# tokens takes the fuzzer to where the limits are. The whole process may
# take 512 MB: what AddressSanitizer makes of 256 MB, with its redzones,
# its quarantine and the corpus besides.
fuzz_targets=(source:corpus source_reader:corpus-reader register_image:corpus-register orvikb:corpus
  writer:corpus-writer module_hooks:corpus-hooks
  "workbook:corpus-workbook:262144:-rss_limit_mb=512 -malloc_limit_mb=256 -timeout=2 -dict=fuzz/workbook.dict")

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Each input runs on its own and frees far less than 64 MiB, so a quarantine
# of that size (AddressSanitizer's default is 256) still holds all it freed
# and catches a use after free within it, while the fuzzer's memory stays in
# the cache (13 % less time per input for the source analysis). Options
# given by the caller come after, and win.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# AddressSanitizer options of one target, after those above. A workbook
# input may take tens of megabytes by design (a sheet of a million cells),
# and the allocator keeps what each size of block took: without handing
# freed memory back, the process outgrew 512 MB in a minute of inputs that
# each stay far below it.
declare -A fuzz_asan_options=(
  [workbook]="quarantine_size_mb=16:allocator_release_to_os_interval_ms=10")
