# Filename filters, sizes and placeholders.
demo_filter() {
  section "Filename filters, sizes and placeholders (sltool filter, size, expand)"
  say "masks, ignoring case: any of several masks (\"|\")"
  run "$SLTOOL" filter '*.jpg|*.PNG' IMG_0001.JPG photo.png notes.txt
  say "all masks at once (leading \"+\"), with a negation (\"!\")"
  run "$SLTOOL" filter '+*.jpg|!thumb*' IMG_0001.JPG thumb_1.jpg notes.txt
  say "a regular expression, case-sensitive, excluding"
  run "$SLTOOL" filter --regex --exclude --case '^DSC_\d+\.NEF$' DSC_0042.NEF dsc_0042.nef IMG_1.JPG
  say "a mask with 29 stars against a long name that almost matches answers at once"
  run "$SLTOOL" filter "$(printf 'a*%.0s' {1..29})b.txt" "$(printf 'a%.0s' {1..300}).txt"
  say "sizes"
  run "$SLTOOL" size format 1536000
  run "$SLTOOL" size format --decimal 1536000
  run "$SLTOOL" size parse "1.5 GiB"
  say "date placeholders at the turn of a year, and a counter"
  run "$SLTOOL" expand --now 2021-01-03T10:30:00 'backup-%date%-week-%yaw%'
  run "$SLTOOL" expand --now 2024-12-30T08:00:00 --counter 5 '%yaw%/%year%-%month%-%dom%'
}
