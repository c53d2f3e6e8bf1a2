# The fuzz targets' table (tests/fuzz/targets: name area [corpus] [max_len=BYTES] [share=N] a line), read
# by the scripts that run and merge the targets. Sourced: read_fuzz_targets ROOT fills the arrays names,
# areas, corpora (absolute folders), lengths and shares (run-time multiples, 1 unless given), one entry a
# target.
read_fuzz_targets() {
  local root="$1" name area rest field corpus length share
  names=() areas=() corpora=() lengths=() shares=()
  while read -r name area rest; do
    case "$name" in ''|'#'*) continue ;; esac
    corpus="tests/fuzz/corpus/$name" length=65536 share=1
    for field in $rest; do
      case "$field" in
        max_len=*) length="${field#max_len=}" ;;
        share=*) share="${field#share=}" ;;
        *) corpus="$field" ;;
      esac
    done
    names+=("$name") areas+=("$area") corpora+=("$root/$corpus") lengths+=("$length") shares+=("$share")
  done < "$root/tests/fuzz/targets"
}
