# The guest machine and the lines into it, for tests/guest/run-suite.
# Expects $build, $here and $run.

say() { printf '%s\n' "$*"; }

cannot_run() {
  say "The guest suite cannot run here: $*"
  exit 77
}

fail_setup() {
  say "The guest suite could not start: $1"
  [[ -n ${2:-} && -f $2 ]] && tail -n 40 "$2"
  exit 1
}

declare -A line_pty line_pid
qemu_pid=

stop_everything() {
  if [[ -n $qemu_pid ]] && kill -0 "$qemu_pid" 2>/dev/null; then
    kill "$qemu_pid" 2>/dev/null
    wait "$qemu_pid" 2>/dev/null
  fi
  local name
  for name in "${!line_pid[@]}"; do
    kill "${line_pid[$name]}" 2>/dev/null
  done
  wait 2>/dev/null
  if [[ ${VELMORA_GUEST_KEEP:-} == 1 ]]; then
    say "The run's files are kept in $run"
  else
    rm -rf "$run"
  fi
}

# build_guest_image DEB DIR: the guest's disk, kernel and early image in DIR,
# made again only when the package or the guest's own scripts changed.
build_guest_image() {
  local deb=$1 dir=$2
  local stamp
  # The package's files and fields, not the archive, whose times change at every build.
  stamp=$({
    dpkg-deb --field "$deb"
    dpkg-deb --fsys-tarfile "$deb" | tar -xO
    cat "$here/build-image" "$here/guest-init"
  } | sha256sum | cut -d' ' -f1)
  if [[ -f $dir/stamp && $(<"$dir/stamp") == "$stamp" ]]; then
    say "Reusing the guest made from this package ($dir)"
    return
  fi
  say "Making the guest: Debian 12's kernel, udev and the package, by mmdebstrap and apt"
  local started=$SECONDS
  "${as_root[@]}" rm -rf "$dir"
  "${as_root[@]}" "$here/build-image" "$deb" "$dir" >"$run/build-image.log" 2>&1 \
    || fail_setup "the guest's file system could not be made" "$run/build-image.log"
  echo "$stamp" | "${as_root[@]}" tee "$dir/stamp" >/dev/null
  say "  made in $((SECONDS - started)) s, $(du -sh "$dir/root.img" | cut -f1) on disk"
}

# start_line NAME SCENARIO: a simulated adapter on a new pseudo-terminal,
# keeping what it receives in $run/NAME.*.
start_line() {
  local name=$1 scenario=$2
  "$build/sim/velmora-adapter-sim" --scenario "$scenario" \
    --keep-received "$run/$name.received" \
    --keep-received-settings "$run/$name.settings" \
    --keep-upload "$run/$name.upload" \
    --keep-mode-file "$run/$name.mode" \
    >"$run/$name.path" 2>"$run/$name.log" &
  line_pid[$name]=$!
  local tries
  for ((tries = 0; tries < 100; ++tries)); do
    [[ -s $run/$name.path ]] && break
    sleep 0.05
  done
  line_pty[$name]=$(head -n 1 "$run/$name.path")
  [[ -n ${line_pty[$name]} ]] || fail_setup "the simulator for $name did not start" "$run/$name.log"
}

# The files the checks send, as the simulated adapter takes them: a firmware
# image of 24 pages of 256 bytes after its header ("VELMORA1" and its length)
# and a mode file for mode B7, both holding bytes that a tty that is not raw
# would take for itself (0x11 and 0x13 in every page).
make_images() {
  perl -e '$n = 80 + 24 * 256; print "VELMORA1", pack("V", $n), map { chr($_ % 256) } 12 .. $n - 1' \
    >"$run/pages24.rfw"
  perl -e '$f = "B7 Tow\x00\x0A\x0D\x11\x13\xFF"; print $f, "\x00" x (80 - length $f)' >"$run/mode80.rcm"
}

# The accelerator: KVM where a guest boots under it (on machines whose KVM is
# itself nested, a Debian kernel may stop in its decompressor), else plain
# emulation.
qemu_common() {
  local image=$1
  mkfifo "$run/agent.in" "$run/agent.out" "$run/monitor.in" "$run/monitor.out"
  qemu_args=(
    -nodefaults -display none -no-reboot -m 1024 -smp 2
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img"
    -append "root=/dev/vda ro console=ttyS0,115200 init=/sbin/velmora-guest-init panic=-1"
    -drive "file=$image/root.img,format=raw,if=virtio,readonly=on"
    -serial "file:$run/console.log"
    -chardev "serial,id=uart,path=${line_pty[uart]}" -serial chardev:uart
    -chardev "serial,id=uartsilent,path=${line_pty[uart-silent]}" -serial chardev:uartsilent
    -device qemu-xhci,id=xhci
    -chardev "serial,id=ftdi,path=${line_pty[ftdi]}" -device usb-serial,chardev=ftdi,id=ftdi,bus=xhci.0
    -chardev "serial,id=ftdisilent,path=${line_pty[ftdi-silent]}"
    -device usb-serial,chardev=ftdisilent,id=ftdisilent,bus=xhci.0
    -device virtio-serial-pci
    -chardev "pipe,id=agent,path=$run/agent" -device virtserialport,chardev=agent,name=velmora.agent
    -chardev "pipe,id=monitor,path=$run/monitor" -mon chardev=monitor,mode=readline
    -trace "enable=usb_serial_set_baud" -trace "enable=serial_update_parameters" -D "$run/qemu-trace.log"
  )
}

start_qemu() {
  : >"$run/console.log"
  qemu-system-x86_64 "$@" "${qemu_args[@]}" >"$run/qemu.log" 2>&1 &
  qemu_pid=$!
}

boot_guest() {
  local image=$1
  qemu_common "$image"
  exec {agent_in}<>"$run/agent.in" {agent_out}<>"$run/agent.out"
  # The monitor's replies are not read: held open, its pipe takes them.
  exec {monitor_in}<>"$run/monitor.in" {monitor_replies}<>"$run/monitor.out"
  accel="plain emulation (TCG)"
  local started=$SECONDS
  if [[ -r /dev/kvm && -w /dev/kvm ]]; then
    start_qemu -accel kvm -cpu host
    local waited
    for ((waited = 0; waited < 150; ++waited)); do
      grep -q "Linux version" "$run/console.log" 2>/dev/null && break
      kill -0 "$qemu_pid" 2>/dev/null || break
      sleep 0.1
    done
    if grep -q "Linux version" "$run/console.log" 2>/dev/null; then
      accel="KVM"
    else
      kill "$qemu_pid" 2>/dev/null
      wait "$qemu_pid" 2>/dev/null
      say "KVM is here but the kernel did not start under it within 15 s: plain emulation instead"
    fi
  fi
  if [[ $accel != KVM ]]; then
    start_qemu -accel tcg,thread=multi -cpu max
  fi
  say "Booting the guest under $accel"
  local ready
  if ! IFS= read -r -t 400 ready <&"$agent_out" || [[ $ready != ready ]]; then
    say "The guest did not come up. Its console ended with:"
    tail -n 30 "$run/console.log"
    exit 1
  fi
  say "  up in $((SECONDS - started)) s"
}

# guest COMMAND [SECONDS]: runs COMMAND in the guest with bash; its output is
# left in $guest_output and its exit status is returned.
# No command waits past the suite's deadline: a guest that stops answering
# ends the suite in failure rather than in a cascade of waits.
guest_deadline=$((SECONDS + ${VELMORA_GUEST_SECONDS:-1200}))

guest() {
  local command=$1 seconds=${2:-180} answer
  local left=$((guest_deadline - SECONDS))
  if ((left <= 0)); then
    guest_output="(the suite's time is up)"
    return 124
  fi
  ((seconds > left)) && seconds=$left
  printf '%s\n' "$(printf '%s' "$command" | base64 -w0)" >&"$agent_in"
  if ! IFS= read -r -t "$seconds" answer <&"$agent_out"; then
    guest_output="(no answer from the guest within $seconds s)"
    return 124
  fi
  guest_output=$(base64 -d <<<"${answer#* }")
  return "${answer%% *}"
}

# guest_put FILE PATH: copies a host file into the guest.
guest_put() {
  local encoded
  encoded=$(base64 -w0 "$1")
  guest ": >'$2'" || return 1
  local at
  for ((at = 0; at < ${#encoded}; at += 65536)); do
    guest "printf '%s' '${encoded:at:65536}' | base64 -d >>'$2'" || return 1
  done
}

# monitor COMMAND: a command to QEMU's monitor.
monitor() {
  printf '%s\n' "$1" >&"$monitor_in"
}

# received_size NAME: how many bytes the line's adapter has received so far.
received_size() {
  stat -c %s "$run/$1.received" 2>/dev/null || echo 0
}

# wait_for_received NAME BYTES [SECONDS]: until the adapter has received that many.
wait_for_received() {
  local name=$1 bytes=$2 seconds=${3:-60}
  local deadline=$((SECONDS + seconds))
  while (($(received_size "$name") < bytes)); do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}
