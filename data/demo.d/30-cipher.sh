# Passwords in settings and task files: enciphered strings, and the AES stream format.
demo_cipher() {
  section "Enciphered passwords and AES streams (sltool cipher, sltool aes)"
  say "a password enciphered for a task file (padded to 64 characters, Ascii85)"
  local enciphered
  enciphered=$("$SLTOOL" cipher encrypt "Geheim 42!")
  printf '%s\n' "$enciphered"
  run "$SLTOOL" cipher decrypt "$enciphered"
  say "a damaged string deciphers to an empty line"
  run "$SLTOOL" cipher decrypt "${enciphered:0:20}x${enciphered:21}"
  say "a file encrypted and verified with the AES stream format"
  head -c 100000 /dev/urandom > "$WORK/plain.bin"
  run "$SLTOOL" aes encrypt --password "correct horse" "$WORK/plain.bin" "$WORK/plain.aes"
  run "$SLTOOL" aes decrypt --password "correct horse" --mode 1 "$WORK/plain.aes" "$WORK/back.bin"
  cmp "$WORK/plain.bin" "$WORK/back.bin" && say "decrypted copy is identical"
  say "a wrong password gives exit status 1 and writes nothing"
  if "$SLTOOL" aes decrypt --password "wrong" --mode 1 "$WORK/plain.aes" "$WORK/wrong.bin"; then exit 1; fi
  [ ! -e "$WORK/wrong.bin" ] && say "no output file was written"
}
