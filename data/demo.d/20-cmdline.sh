# Command lines: how an engine command line is split into arguments when it is started
# (Windows argument rules, no shell).
demo_cmdline() {
  section "Engine command lines (sltool cmdline)"
  say "paths with blanks are quoted, an option with a blank is quoted as a whole, \"\" is one quote"
  run "$SLTOOL" cmdline '"/opt/Stow line/stowline" "/home/demo/my tasks/Mail.buj" /home/demo/t.buj /force /prompt:quiet "/ini:/home/demo/Set ""A""/Stowline.ini"'
  say "shell characters are plain text here"
  run "$SLTOOL" cmdline 'stowline $HOME * "a;b" c\d'
}
