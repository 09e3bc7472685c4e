# Mail backup: mailcove backs up the sample Thunderbird profile unattended, without a
# display, with the test stand-in in the engine's place; the stand-in records the command
# line and the task file it was given.
demo_mailcove() {
  section "Mail backup unattended (mailcove /force)"
  local standin=$BUILD/tests/standin/stowline
  if [ ! -x "$standin" ]; then
    say "the stand-in engine is built with the tests; not there: skipped"
    return
  fi
  cp -r "$SAMPLE/thunderbird" "$HOME/.thunderbird"
  say "the profiles mailcove finds: default mark, name, folder, Thunderbird folder"
  run "$SLTOOL" profiles

  say "the engine is the one the local machine's registry names (here: the stand-in)"
  mkdir -p "$STOWLINE_SYSCONFDIR/Stowline6"
  printf '[Software\\Stowline6]\nProgram=%s\n' "$standin" >"$STOWLINE_SYSCONFDIR/Stowline6/registry.ini"
  local record=$WORK/mail-engine-record.jsonl backup=$WORK/mail-backup
  run env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM STOWLINE_STANDIN_RECORD="$record" \
    "$BIN/mailcove" /force "/backupdir:$backup" /prompt:quiet /e:Junk
  say "exit status 0. The engine's command line (the quoted engine path, the task, the options):"
  python3 - "$record" "$standin" <<'PY' | sed "s|$BUILD|\$BUILD|g; s|$WORK|\$WORK|g"
import json, sys
run = json.loads(open(sys.argv[1], encoding="utf-8").readline())
quote = lambda a: '"' + a.replace('"', '""') + '"' if " " in a else a
print("  " + " ".join(quote(a) for a in [sys.argv[2]] + run["arguments"]))
PY
  # The task lies in the engine's task folder: the first argument the engine got.
  local task
  task=$(python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).readline())["arguments"][0])' \
    "$record")
  say "the task file it was given (UTF-16 with byte-order mark):"
  run "$SLTOOL" ini dump "$task"
  say "the profile map written into the backup folder:"
  run "$SLTOOL" ini dump "$backup/bu-profiles.ini"

  say "a profile that does not exist starts nothing; exit status 2"
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$BIN/mailcove" Nobody /force "/backupdir:$backup" || status=$?
  say "exit status: $status"
}
