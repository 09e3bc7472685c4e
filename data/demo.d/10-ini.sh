# Settings files: an ANSI file of an older engine is read, changed with sltool and written
# back as UTF-16 LE with byte-order mark; python3 reads the result.
demo_ini() {
  section "Settings files (sltool ini)"
  local ini=$WORK/Stowline.ini
  cp "$SAMPLE/Stowline.ini" "$ini"
  say "the sample as read (ANSI, Windows-1252: the umlaut comes out right)"
  run "$SLTOOL" ini dump "$ini"
  say "numbers in decimal, \"\$\" hexadecimal and \"0x\" hexadecimal"
  run "$SLTOOL" ini getint64 "$ini" Config MaxLogSize 0
  run "$SLTOOL" ini getint64 "$ini" config keeplogs 0
  run "$SLTOOL" ini get "$ini" Config Missing "(default)"
  say "a value is set: the file is rewritten as a whole, every other entry stays in its place"
  run "$SLTOOL" ini set "$ini" Config LastRun "2026-12-12 14:00"
  run "$SLTOOL" ini erase-values "$ini" MailHistory
  say "first bytes of the file now: $(head -c 2 "$ini" | od -An -tx1 | tr -d ' \n') (UTF-16 LE byte-order mark)"
  say "python3 reads it as UTF-16 with CRLF line ends:"
  run python3 -c 'import sys; t = open(sys.argv[1], encoding="utf-16", newline="").read(); print("CRLF lines:", t.count("\r\n")); print(t.replace("\r\n", "\n"), end="")' "$ini"
}
