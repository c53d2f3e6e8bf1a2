# The fuzz targets' table (tests/fuzz/targets: name area [corpus] [max_len=BYTES] a line), read by the
# scripts that run and merge the targets. Sourced: read_fuzz_targets ROOT fills the arrays names, areas,
# corpora (absolute folders) and lengths, one entry a target.
read_fuzz_targets() {
  local root="$1" name area rest field corpus length
  names=() areas=() corpora=() lengths=()
  while read -r name area rest; do
    case "$name" in ''|'#'*) continue ;; esac
    corpus="tests/fuzz/corpus/$name" length=65536
    for field in $rest; do
      case "$field" in
        max_len=*) length="${field#max_len=}" ;;
        *) corpus="$field" ;;
      esac
    done
    names+=("$name") areas+=("$area") corpora+=("$root/$corpus") lengths+=("$length")
  done < "$root/tests/fuzz/targets"
}
