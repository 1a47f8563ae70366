# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by scripts/demo and scripts/test.

VELMORA_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libudev-dev fonts-liberation2 fonts-urw-base35 librsvg2-bin
  libgtest-dev
  # what the suite checks the layout of the C++ with
  clang-format
  # what the suite checks the installed files and the Debian package with
  dpkg-dev file desktop-file-utils appstream lintian
  # the demo's display on machines without one, served over VNC on loopback
  xvfb x11vnc
)

# The guest suite's: QEMU, and what makes its Debian guest.
VELMORA_GUEST_PACKAGES=(qemu-system-x86 mmdebstrap e2fsprogs)

# ensure_packages [PACKAGE...]: the project's packages, and those named.
ensure_packages() {
  local missing=()
  local package
  for package in "${VELMORA_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if ((EUID != 0)); then
    # A Debian installed with a root password gives its first user no sudo
    # rights: say how to get them rather than stop at sudo's refusal.
    if ! command -v sudo >/dev/null || ! sudo -v; then
      local user
      user=$(id -un)
      cat >&2 <<HINT
Installing these packages needs root. Run this script as root, or give
$user sudo rights: as root (su -), run
  apt-get install -y sudo && adduser $user sudo
then log out and in again, and run this script once more.
HINT
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
