# What the guest suite checks, on each driver. Expects lib/guest.sh.

passed=0
failed=0
echo_trials=0
echoes=0

pass() {
  say "ok   $1"
  ((++passed))
}

fail() {
  say "FAIL $1"
  shift
  local detail
  for detail in "$@"; do
    sed 's/^/       /' <<<"$detail"
  done
  ((++failed))
}

note() { say "note $*"; }

# expect STATUS WANT NAME: passes when a guest command ended with WANT.
expect() {
  local status=$1 want=$2 name=$3
  if ((status == want)); then
    pass "$name"
  else
    fail "$name: exit status $status, not $want" "$guest_output"
  fi
}

hex_of() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }

# The pieces a line's adapter received from line LINE of its record on, as
# "SETTING:BYTES" groups, consecutive pieces at one setting joined.
received_groups() {
  local name=$1 from=${2:-1}
  tail -n "+$from" "$run/$name.settings" | awk '
    $1 != last { if (NR > 1) printf "%s:%s ", last, bytes; last = $1; bytes = "" }
    { bytes = bytes $2 }
    END { if (NR > 0) printf "%s:%s", last, bytes }'
}

record_lines() { wc -l <"$run/$1.settings"; }

# The adapter's view of a finished upload: what it took in whole is the
# image's pages and header, byte for byte, and every byte came at 115200,N,8.
check_upload_arrived() {
  local name=$1 image=$2 from=$3 what=$4
  if cmp -s "$image" "$run/$name.upload"; then
    pass "$what: the adapter took the image in byte for byte"
  else
    fail "$what: the image the adapter took differs from the one sent" "$(cmp "$image" "$run/$name.upload" 2>&1)"
  fi
  local settings
  settings=$(tail -n "+$from" "$run/$name.settings" | cut -d' ' -f1 | sort -u | tr '\n' ' ')
  if [[ $settings == "115200,N,8 " ]]; then
    pass "$what: every byte arrived at 115200,N,8"
  else
    fail "$what: bytes arrived at other settings: $settings"
  fi
}

# The adapter now waits in its bootloader, prompting every second: an upload
# that does not search brings it back. Opening a freshly plugged port is when
# it still echoes: the first byte the bootloader gets should be the connect
# byte, not its own prompt sent back; how often it is not is counted.
upload_to_waiting_bootloader() {
  local name=$1 port=$2 what=$3
  local offset
  offset=$(received_size "$name")
  local from=$(($(record_lines "$name") + 1))
  rm -f "$run/$name.upload"
  guest "velmora upload --no-search --wait /root/pages24.rfw --port $port" 300
  expect $? 0 "$what: an upload without a search brings the waiting bootloader back"
  check_upload_arrived "$name" "$run/pages24.rfw" "$from" "$what"
  [[ ${4:-} == freshly-plugged ]] || return
  local first
  first=$(tail -c "+$((offset + 1))" "$run/$name.received" | head -c 1 | od -An -tx1 | tr -d ' ')
  ((++echo_trials))
  if [[ $first != 3c ]]; then
    ((++echoes))
    note "$what: the bootloader got 0x$first before the connect byte: the port echoed between its open and the raw setting"
  fi
}

# Starts an upload of the 64 KiB sample in the background of the guest.
start_background_upload() {
  local port=$1
  guest "rm -f /tmp/bg.status /tmp/bg.out
(velmora upload /root/sample.rfw --port $port >/tmp/bg.out 2>&1 & echo \$! >/tmp/bg.pid; wait \$!; echo \$? >/tmp/bg.status) >/dev/null 2>&1 &"
}

# Waits in the guest for the background upload's end: its status, then its output.
background_status() {
  guest "for ((i = 0; i < 1000; ++i)); do [[ -s /tmp/bg.status ]] && break; sleep 0.01; done
cat /tmp/bg.status 2>/dev/null || echo running; cat /tmp/bg.out" 60
}

latency_timer() {
  guest "cat /sys/bus/usb-serial/devices/${1#/dev/}/latency_timer"
  printf '%s' "$guest_output"
}

# check_latency_given_back PORT BEFORE WHAT WHEN: once velmora has let the
# port go, ftdi_sio's latency timer reads what it did before.
check_latency_given_back() {
  local after
  after=$(latency_timer "$1")
  if [[ $after == "$2" ]]; then
    pass "$3: the latency timer is given back ($after ms) after $4"
  else
    fail "$3: the latency timer is $after after $4, not $2"
  fi
}

# Ctrl-C in the middle of an upload: velmora cancels as Stop does, the port
# is closed and nothing more reaches the adapter; the FTDI driver's latency
# timer is back to what it was.
check_ctrl_c() {
  local name=$1 port=$2 what=$3 usb=$4
  local latency_before
  [[ $usb == usb ]] && latency_before=$(latency_timer "$port")
  local offset
  offset=$(received_size "$name")
  start_background_upload "$port"
  if ! wait_for_received "$name" $((offset + 4096)); then
    fail "$what: the upload did not get going" "$(background_status; printf '%s' "$guest_output")"
    return
  fi
  if [[ $usb == usb ]]; then
    local held
    held=$(latency_timer "$port")
    if [[ $held == 1 ]]; then
      pass "$what: ftdi_sio's latency timer is 1 ms while velmora holds the port (it was $latency_before)"
    else
      fail "$what: ftdi_sio's latency timer is $held while velmora holds the port"
    fi
  fi
  guest 'kill -INT "$(cat /tmp/bg.pid)"'
  background_status
  local status=${guest_output%%$'\n'*}
  if [[ $status == 7 && $guest_output == *"Firmware Update canceled..."* ]]; then
    pass "$what: Ctrl-C mid-upload cancels it (exit 7)"
  else
    fail "$what: Ctrl-C mid-upload ended with status $status" "$guest_output"
  fi
  local at_exit
  at_exit=$(received_size "$name")
  sleep 1
  if (($(received_size "$name") == at_exit)); then
    pass "$what: nothing reaches the adapter after the cancelled upload ends"
  else
    fail "$what: $(($(received_size "$name") - at_exit)) bytes reached the adapter after velmora ended"
  fi
  [[ $usb == usb ]] && check_latency_given_back "$port" "$latency_before" "$what" "Ctrl-C"
}

check_ports() {
  guest "velmora ports"
  local listed=$guest_output
  guest "cat /sys/class/tty/ttyUSB0/device/../../product"
  local model=$guest_output
  local usb_line uart_line
  usb_line=$(grep '^/dev/ttyUSB0 ' <<<"$listed")
  uart_line=$(grep '^/dev/ttyS1 ' <<<"$listed")
  if [[ -n $model && $usb_line == *"$model"* && -n $uart_line ]]; then
    pass "velmora ports lists the FTDI device by its model text ($model) and the UART"
  else
    fail "velmora ports does not list /dev/ttyUSB0 with \"$model\" and /dev/ttyS1" "$listed"
  fi
}

# With no port named, velmora looks for the adapter on the USB serial bridges
# alone: it answers on the first FTDI bridge, the silent one beside it is
# tried, and the UART, where an adapter would answer, is never opened.
check_auto() {
  local uart_before silent_before
  uart_before=$(received_size uart)
  silent_before=$(received_size ftdi-silent)
  guest "velmora identify 2>&1" 120
  local status=$? output=$guest_output
  if ((status == 0)) && [[ $output == *"velmora: the adapter answered on /dev/ttyUSB0"* ]]; then
    pass "auto: with no port named, velmora finds the adapter on the FTDI bridge and says so"
  else
    fail "auto: identify with no port named ended with status $status" "$output"
  fi
  guest "velmora identify --port auto --all --json" 180
  status=$?
  output=$guest_output
  local found summary
  found=$(grep '"event":"adapter"' <<<"$output" | grep -o '"port":"[^"]*"' | tr '\n' ' ')
  summary=$(grep '"event":"summary"' <<<"$output" | grep -o '"port":"[^"]*"' | tr '\n' ' ')
  if ((status == 0)) && [[ $found == '"port":"/dev/ttyUSB0" ' && $summary == "$found" ]]; then
    pass "auto --all: the one adapter among the FTDI bridges, in the summary"
  else
    fail "auto --all: status $status, adapters: $found, summary: $summary" "$output"
  fi
  if (($(received_size ftdi-silent) > silent_before)) && (($(received_size uart) == uart_before)); then
    pass "auto: the silent FTDI bridge was searched, and the UART never opened"
  else
    fail "auto: the silent bridge got $(($(received_size ftdi-silent) - silent_before)) bytes, the UART \
$(($(received_size uart) - uart_before))"
  fi
}

check_udev_rule() {
  guest "udevadm info /dev/ttyUSB0"
  if grep -q '^E: ID_MM_DEVICE_IGNORE=1$' <<<"$guest_output" && grep -q '^[EG]: .*uaccess' <<<"$guest_output"; then
    pass "the package's udev rule tags the FTDI device for the seat's user and keeps ModemManager off it"
  else
    fail "the package's udev rule did not apply to the FTDI device" "$guest_output"
  fi
}

# Every exchange but the search on one driver's port.
check_exchanges() {
  local name=$1 port=$2 what=$3 usb=$4
  guest "velmora identify --json --port $port"
  local status=$?
  if ((status == 0)) && [[ $guest_output == *'"20417"'* && $guest_output == *'VT2-5F3A-91C0'* ]]; then
    pass "$what: identify --json reads the identity"
  else
    fail "$what: identify --json (status $status)" "$guest_output"
  fi

  guest "velmora select 02 --port $port"
  expect $? 0 "$what: select 02"
  grep -q "active mode 02" "$run/$name.log" || fail "$what: the adapter did not switch to mode 02"

  guest "velmora power off --port $port"
  expect $? 0 "$what: power off"
  guest "velmora power on --port $port"
  expect $? 0 "$what: power on"
  if grep -q "external power off" "$run/$name.log" && grep -q "external power on" "$run/$name.log"; then
    pass "$what: the adapter's power was switched off and on"
  else
    fail "$what: the adapter did not see its power switched" "$(tail -n 20 "$run/$name.log")"
  fi

  local from=$(($(record_lines "$name") + 1))
  local latency_before
  [[ $usb == usb ]] && latency_before=$(latency_timer "$port")
  rm -f "$run/$name.upload"
  guest "velmora upload /root/pages24.rfw --port $port" 300
  expect $? 0 "$what: an upload of 24 pages holding 0x11 and 0x13"
  check_upload_arrived "$name" "$run/pages24.rfw" "$from" "$what"
  [[ $usb == usb ]] && check_latency_given_back "$port" "$latency_before" "$what" "the upload"

  rm -f "$run/$name.mode"
  guest "velmora repair /root/mode80.rcm --port $port" 120
  expect $? 0 "$what: a repair with an 80-byte mode file"
  if cmp -s "$run/mode80.rcm" "$run/$name.mode"; then
    pass "$what: the mode file holding 0x00, 0x0A, 0x0D, 0x11, 0x13 and 0xFF arrived byte for byte"
  else
    fail "$what: the mode file the adapter got differs" "$(cmp "$run/mode80.rcm" "$run/$name.mode" 2>&1)"
  fi

  local trial
  for ((trial = 1; trial <= ${VELMORA_GUEST_ECHO_TRIALS:-3}; ++trial)); do
    check_ctrl_c "$name" "$port" "$what" "$usb"
    # The kernel keeps a USB serial port's settings from one open to the next
    # while the device stays: only a freshly plugged one starts at the
    # kernel's defaults, echo on. A UART cannot be plugged in again.
    if [[ $usb == usb ]]; then
      plug_ftdi_in_again
      upload_to_waiting_bootloader "$name" "$port" "$what" freshly-plugged
    else
      upload_to_waiting_bootloader "$name" "$port" "$what"
    fi
  done
}

# Unplugs the adapter's FTDI bridge and plugs it in again, as /dev/ttyUSB0.
plug_ftdi_in_again() {
  monitor "device_del ftdi"
  guest 'for ((i = 0; i < 1000; ++i)); do [[ -e /dev/ttyUSB0 ]] || break; sleep 0.01; done
[[ ! -e /dev/ttyUSB0 ]]' 30 || fail "the FTDI device did not go when unplugged" "$guest_output"
  monitor "device_add usb-serial,chardev=ftdi,id=ftdi,bus=xhci.0"
  guest 'for ((i = 0; i < 1000; ++i)); do [[ -e /dev/ttyUSB0 ]] && break; sleep 0.01; done
udevadm settle --timeout=20; [[ -e /dev/ttyUSB0 ]]' 30 || fail "the FTDI device did not come back" "$guest_output"
}

# The search tries its five line settings on a port whose adapter never
# answers: what the driver asked the chip for (QEMU's trace) and what
# reached the adapter (the simulator's record).
check_search_settings() {
  local name=$1 port=$2 what=$3 expected=$4
  guest "velmora identify --port $port" 120
  local status=$? output=$guest_output
  if ((status == 3)); then
    pass "$what: an adapter that does not answer is not found (exit 3)"
  else
    fail "$what: the search of a silent adapter ended with status $status" "$output"
  fi
  local got
  got=$(received_groups "$name")
  if [[ $got == "$expected" ]]; then
    pass "$what: each probe reached the adapter at the setting tried, and none at a rate not asked for"
  else
    fail "$what: the probes reached the adapter otherwise" "got:      $got" "expected: $expected"
  fi
  search_output=$output
}

probe_groups() {
  local first second
  first=$(hex_of '!zatTPN_UD_I')
  second=$(hex_of '!KORVANE_JwtljzqZuiwdab_I')
  if [[ $1 == usb ]]; then
    # QEMU's tty backend sets the host side to the nearest standard rate:
    # the FT232's exact 125000 reaches the simulator as 115200.
    printf '%s' "115200,N,8:$first 38400,N,8:$first 19200,N,8:$first 9600,N,8:$first" \
      " 115200,N,8:$first$second 38400,N,8:$second 19200,N,8:$second 9600,N,8:$second 115200,N,8:$second"
  else
    printf '%s' "115200,N,8:$first 38400,N,8:$first 19200,N,8:$first 9600,N,8:$first" \
      " 115200,N,8:$second 38400,N,8:$second 19200,N,8:$second 9600,N,8:$second"
  fi
}

# The rates QEMU's emulation was asked for by the guest's driver (TRACE_EVENT
# and the text before the rate), each once, in increasing order.
asked_rates() {
  sed -n "s/^$1.*$2\([0-9]*\).*/\1/p" "$run/qemu-trace.log" | sort -n -u | tr '\n' ' '
}

# holds_rates RATES RATE...: whether the list holds each rate.
holds_rates() {
  local rates=" $1" rate
  shift
  for rate; do
    [[ $rates == *" $rate "* ]] || return 1
  done
}

check_search_on_both() {
  check_search_settings ftdi-silent /dev/ttyUSB1 "ftdi_sio" "$(probe_groups usb)"
  local rates
  rates=$(asked_rates usb_serial_set_baud "baud rate ")
  if holds_rates "$rates" 9600 19200 38400 125000; then
    pass "ftdi_sio: the FT232 was asked for each rate of the search, 125000 exactly (rates: $rates)"
    note "115384 is the FT232's divisor nearest 115200; QEMU's tty backend sets the host side to the nearest standard rate, so the FT232's 125000 reaches the simulator as 115200"
  else
    fail "ftdi_sio: the FT232 was not asked for every rate of the search (rates: $rates)"
  fi

  check_search_settings uart-silent /dev/ttyS2 "8250" "$(probe_groups uart)"
  rates=$(asked_rates serial_update_parameters "baudrate=")
  if holds_rates "$rates" 9600 19200 38400 115200 && ! holds_rates "$rates" 125000; then
    pass "8250: the UART was programmed for every rate but 125000, which its clock does not divide to (rates: $rates)"
  else
    fail "8250: the UART was programmed for other rates than expected (rates: $rates)"
  fi
  if [[ $search_output == *"This port cannot run at 125000 baud"* ]]; then
    pass "8250: the not-found box says that the port cannot run at 125000 baud"
  else
    fail "8250: the not-found box does not name the rate the port did not take" "$search_output"
  fi
}

# The FTDI device pulled out mid-upload: velmora ends with a port error
# within a second of the device's going, and nothing hangs.
check_unplug() {
  local offset
  offset=$(received_size ftdi)
  start_background_upload /dev/ttyUSB0
  if ! wait_for_received ftdi $((offset + 4096)); then
    fail "unplug: the upload did not get going"
    return
  fi
  monitor "device_del ftdi"
  guest 'for ((i = 0; i < 1000; ++i)); do [[ -e /dev/ttyUSB0 ]] || break; sleep 0.01; done
gone=$(date +%s%N)
for ((i = 0; i < 1000; ++i)); do [[ -s /tmp/bg.status ]] && break; sleep 0.01; done
echo "$(cat /tmp/bg.status 2>/dev/null || echo running) $((($(date +%s%N) - gone) / 1000000))"
cat /tmp/bg.out' 60
  local status ms
  read -r status ms <<<"${guest_output%%$'\n'*}"
  if [[ $status == 4 ]] && ((ms <= 1000)); then
    pass "unplug: the FTDI device removed mid-upload ends velmora with a port error (exit 4) ${ms} ms after it went"
  else
    fail "unplug: after the device was removed: status $status, ${ms:-?} ms" "$guest_output"
  fi
}

run_checks() {
  local started=$SECONDS
  guest_put "$run/samples/velmora-sample.rfw" /root/sample.rfw \
    && guest_put "$run/pages24.rfw" /root/pages24.rfw \
    && guest_put "$run/mode80.rcm" /root/mode80.rcm \
    || fail_setup "the files could not be copied into the guest: $guest_output"

  check_ports
  check_udev_rule
  check_exchanges ftdi /dev/ttyUSB0 "ftdi_sio" usb
  check_exchanges uart /dev/ttyS1 "8250" uart
  check_search_on_both # before any other search reaches the silent adapters
  check_auto
  check_unplug
  note "a freshly plugged FTDI bridge echoed the bootloader's prompt back to it in $echoes of $echo_trials first opens while it prompted"
  say "The guest suite ran under $accel: $passed passed, $failed failed, checks took $((SECONDS - started)) s"
  guest "echo o >/proc/sysrq-trigger" 2 >/dev/null
  ((failed == 0))
}
