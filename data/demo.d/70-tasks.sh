# Scheduled tasks: a task exported from the scheduler is imported into the local task
# service, listed, shown, its next runs computed and its systemd user units written; a
# stand-in systemctl shows what the user's service manager is told. A desktop launcher
# follows.
demo_tasks() {
  section "Scheduled tasks (sltool tasks) and desktop launchers (sltool shortcut)"
  local stand=$WORK/bin task="Stowline/Schedule-My Docs"
  export XDG_RUNTIME_DIR=$WORK/runtime
  mkdir -p "$stand" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # The demo never talks to the real service manager: a stand-in notes what it is told.
  printf '#!/bin/sh\necho "    systemctl $*" >> "%s"\n' "$WORK/manager.log" > "$stand/systemctl"
  chmod +x "$stand/systemctl"
  export STOWLINE_SYSTEMCTL=$stand/systemctl

  say "a task as the scheduler exports it: every 2 weeks on Monday and Thursday, and the last Friday of January and July, repeated"
  run "$SLTOOL" tasks import "$SAMPLE/tasks/Schedule-My Docs.xml" "$task"
  say "the user's service manager was told:"
  cat "$WORK/manager.log"
  say "list: NAME, STATE, NEXT, LAST, RESULT (0x00041303: not yet run)"
  run "$SLTOOL" tasks list Stowline
  run "$SLTOOL" tasks show "$task"
  say "the runs of January 2030"
  run "$SLTOOL" tasks next "$task" --from 2030-01-01T00:00:00 --count 8
  say "its units: the service runs the task host, the timer holds the schedule"
  run "$SLTOOL" tasks units "$task"
  local unit
  while IFS= read -r unit; do
    printf -- '--- %s\n' "$(basename "$unit")"
    sed 's/^/    /' "$unit"
  done < <("$SLTOOL" tasks units "$task")
  if command -v systemd-analyze >/dev/null; then
    say "systemd reads the units without complaint, and its calendar gives the same runs"
    local units=()
    mapfile -t units < <("$SLTOOL" tasks units "$task")
    run systemd-analyze --user verify "${units[@]}" && echo "   (verify: no findings)"
    TZ=Europe/Berlin systemd-analyze calendar --base-time "2030-01-01 00:00:00" --iterations 2 \
      "$(grep -m1 '^OnCalendar=' "${units[1]}" | cut -d= -f2-)" | sed 's/^/    /'
  fi
  say "a start outside every trigger's boundaries is skipped by the task host"
  run "$SLTOOL" tasks host "$task"
  say "run: a start on demand through the manager, whose service runs the host; here the host is run by hand"
  : > "$WORK/manager.log"
  run "$SLTOOL" tasks run "$task"
  cat "$WORK/manager.log"
  run "$SLTOOL" tasks host "$task"
  say "the last run and its result (the program's exit code 0)"
  run "$SLTOOL" tasks list Stowline
  say "a disabled task keeps no units"
  run "$SLTOOL" tasks disable "$task"
  run "$SLTOOL" tasks units "$task"
  run "$SLTOOL" tasks list Stowline

  say "a desktop launcher: arguments are split by the Windows rules and reach the program unchanged"
  run "$SLTOOL" shortcut "Backup My Docs" --target /bin/echo --args '"My Docs" /hide' --description "Alternating backup"
  sed 's/^/    /' "$HOME/Desktop/Backup My Docs.desktop"
  unset STOWLINE_SYSTEMCTL
}
