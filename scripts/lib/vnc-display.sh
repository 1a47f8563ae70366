# Serves a virtual display over VNC on the loopback address only, for
# machines without a display of their own. Sourced by scripts/demo.
#
#   serve_display_on_loopback PORT   starts Xvfb and x11vnc, exports DISPLAY and
#                                    sets served_vnc_port: PORT, or the next one
#                                    free when another program listens there
#   stop_served_display              ends both
#
# Nothing listens on another interface: the window drives real hardware, and
# the VNC server has no password, so only this machine may reach it (from
# elsewhere, through an SSH tunnel: ssh -L 5900:localhost:5900 host).

served_display_pids=()

serve_display_on_loopback() {
  local port=$1
  local display_number
  for display_number in $(seq 90 130); do
    [[ -e "/tmp/.X${display_number}-lock" || -e "/tmp/.X11-unix/X${display_number}" ]] && continue
    Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    served_display_pids+=($!)
    break
  done
  export DISPLAY=":$display_number"
  local _
  for _ in $(seq 100); do
    [[ -e "/tmp/.X11-unix/X${display_number}" ]] && break
    sleep 0.05
  done
  local port
  for port in $(seq "$port" $((port + 99))); do
    listening_on_port "$port" && continue # another program's: a viewer would reach it, not us
    x11vnc -display "$DISPLAY" -localhost -rfbport "$port" -nopw -forever -shared -quiet \
      >/dev/null 2>&1 &
    local vnc=$!
    if wait_for_own_listener "$vnc" "$port"; then
      served_display_pids+=("$vnc")
      served_vnc_port=$port
      return 0
    fi
    kill "$vnc" 2>/dev/null || true
    # Taken between the look and the start: the next port. Otherwise x11vnc itself failed.
    listening_on_port "$port" || break
  done
  echo "The VNC server (x11vnc) did not start." >&2
  return 1
}

# Whether process PID comes to listen on PORT itself (within five seconds),
# rather than another program holding it.
wait_for_own_listener() {
  local pid=$1 port=$2 _
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    listener_belongs_to "$pid" "$port" && return 0
    sleep 0.05
  done
  return 1
}

listener_belongs_to() {
  local pid=$1 port=$2 inode
  for inode in $(listening_inodes "$port"); do
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "socket:\[$inode\]" && return 0
  done
  return 1
}

stop_served_display() {
  local pid
  for pid in "${served_display_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  served_display_pids=()
}

# The local addresses of the TCP sockets that listen on PORT, as the kernel
# lists them in hexadecimal (0100007F is 127.0.0.1).
listening_addresses() {
  local port_hex
  port_hex=$(printf '%04X' "$1")
  awk -v port="$port_hex" '$4 == "0A" { split($2, local, ":"); if (local[2] == port) print local[1] }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# The socket inodes that listen on PORT, to tell whose they are.
listening_inodes() {
  local port_hex
  port_hex=$(printf '%04X' "$1")
  awk -v port="$port_hex" '$4 == "0A" { split($2, local, ":"); if (local[2] == port) print $10 }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

listening_on_port() {
  [[ -n "$(listening_addresses "$1")" ]]
}
