# gzip and zip files as the device copy writes them, checked by the standard tools.
demo_compress() {
  section "Compressed copies (sltool gzip, sltool zip)"
  local source=$WORK/Übersicht.txt
  for i in $(seq 1 2000); do printf 'line %d of a text that compresses well\n' "$i"; done > "$source"
  touch -d '2024-05-06 07:08:09' "$source"
  run "$SLTOOL" gzip "$source" "$WORK/Übersicht.txt.gz"
  run gzip -tv "$WORK/Übersicht.txt.gz"
  run "$SLTOOL" zip "$source" "$WORK/Übersicht.txt.zip"
  say "the name is stored in code page 437, as python3 reads it:"
  run python3 -m zipfile -l "$WORK/Übersicht.txt.zip"
  run unzip -tq "$WORK/Übersicht.txt.zip"
  run "$SLTOOL" zip --store "$source" "$WORK/stored.zip"
  run 7z t "$WORK/stored.zip" -bso0 -bsp0
  say "7z accepts the stored entry"
}
