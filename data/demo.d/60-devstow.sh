# Device backup: devstow runs a device task unattended on the sample phone (a mounted
# folder), compressing what is not compressed already, and a second run skips what is
# up to date. The copies land under the build tree so that they can be looked at.
demo_devstow() {
  section "Device backup unattended (devstow TASK /force /close)"
  local devices=$WORK/devices dest=$BUILD/demo-devstow tasks=$WORK/tasks
  mkdir -p "$devices" "$tasks"
  cp -r "$SAMPLE/device/Demo Phone" "$devices/"
  rm -f "$devices/Demo Phone/Internal storage/Download/.keep"
  rm -rf "$dest"
  # git keeps no file times: give the device's files fixed ones.
  local stamp=202612010800
  while IFS= read -r -d '' file; do
    touch -t "$stamp" "$file"
    stamp=$((stamp + 101))
  done < <(find "$devices" -type f -print0 | sort -z)

  say "the engine's settings name the task folder; the task names the device, the destination and two storages"
  local settings=$XDG_CONFIG_HOME/Stowline6
  mkdir -p "$settings"
  run "$SLTOOL" ini set "$settings/Stowline.ini" Config JobDir "$tasks"
  local task=$tasks/phone.dbj
  "$SLTOOL" ini set "$task" Config DeviceName "Demo Phone"
  "$SLTOOL" ini set "$task" Config Destination "$dest/%device%"
  "$SLTOOL" ini set "$task" Config Compress 1
  "$SLTOOL" ini set "$task" Config DirCount 2
  "$SLTOOL" ini set "$task" Directories Dir00 "Internal storage"
  "$SLTOOL" ini set "$task" Directories Dir01 "SD card"
  run "$SLTOOL" ini dump "$task"

  say "no display is needed: the device comes from DEVSTOW_DEVICES, the task by its bare name"
  DEVSTOW_DEVICES="$devices/Demo Phone" run env -u DISPLAY -u WAYLAND_DISPLAY "$BIN/devstow" phone /force /close
  say "exit status 0: every chosen file was copied. The tree written:"
  (cd "$dest" && find . -mindepth 1 | LC_ALL=C sort | sed 's|^\./|  |')
  say "the log file db-phone.log (UTF-8 with byte-order mark):"
  tail -c +4 "$settings/db-phone.log"
  say "a compressed copy read back with gzip:"
  run gzip -dc "$dest/Demo Phone/SD card/README.txt.gz"

  say "a second run finds everything up to date"
  DEVSTOW_DEVICES="$devices/Demo Phone" run "$BIN/devstow" phone /force /close | grep -E "Skipped|copied"
  say "a task for a device that is not connected ends with exit status 2"
  "$SLTOOL" ini set "$tasks/camera.dbj" Config DeviceName "Old Camera"
  local status=0
  DEVSTOW_DEVICES="$devices/Demo Phone" "$BIN/devstow" camera /force /close >/dev/null 2>&1 || status=$?
  say "exit status: $status"
  say "the copies stay in \$BUILD/demo-devstow"
}
