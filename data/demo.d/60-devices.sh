# Portable devices: a mounted device folder stands in for a phone.
demo_devices() {
  section "Portable devices (sltool devices)"
  local phone=$WORK/devices/Phone
  mkdir -p "$phone/Internal storage/DCIM/Camera" "$phone/Internal storage/Music" "$phone/SD card/Documents"
  printf 'jpeg' > "$phone/Internal storage/DCIM/Camera/IMG_0001.jpg"
  printf 'mp3 data' > "$phone/Internal storage/Music/Lied.mp3"
  printf 'notes' > "$phone/SD card/Documents/Notizen.txt"
  touch -d '2024-05-06 07:08:09' "$phone/Internal storage/DCIM/Camera/IMG_0001.jpg"
  export DEVSTOW_DEVICES=$phone
  say "DEVSTOW_DEVICES names the folders that count as devices; their subfolders are storages"
  run "$SLTOOL" devices
  run "$SLTOOL" devices tree 0
  unset DEVSTOW_DEVICES
}
