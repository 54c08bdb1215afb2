#!/usr/bin/env bash
# Installs whatever is missing on Debian 12, as root or through sudo.
#   setup.sh        what building and running Plivet need
#   setup.sh test   that, and what the tests and the linters need
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  g++ cmake ninja-build pkg-config ccache mold debian-archive-keyring
  libboost1.81-dev libfmt-dev libhowardhinnant-date-dev libicu-dev libsimdjson-dev nlohmann-json3-dev
  libarchive-dev libbrotli-dev libcurl4-gnutls-dev libsodium-dev libsqlite3-dev
  libetpan-dev libgmime-3.0-dev libgumbo-dev libpugixml-dev
  libglib2.0-dev libdbusmenu-glib-dev libnotify-dev libsecret-1-dev libwebkit2gtk-4.1-dev
)
run_packages=(
  ca-certificates glib-networking tzdata dbus-x11 gnome-keyring
  fonts-dejavu-core librsvg2-common gstreamer1.0-libav gstreamer1.0-plugins-good
)
test_packages=(
  libgtest-dev libgmock-dev libcpp-httplib-dev clang libclang-rt-dev clang-format clang-tidy shellcheck git
  dovecot-imapd dovecot-lmtpd dovecot-submissiond python3-aiosmtpd openssl
  xvfb openbox wmctrl xdotool webkit2gtk-driver dunst dbus-tests libglib2.0-bin isync minisign sqlite3 zip
  procps bubblewrap
)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

is_installed() {
  [ "$(dpkg-query --show --showformat '${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

install_packages() {
  local package missing=()
  for package in "$@"; do is_installed "$package" || missing+=("$package"); done
  [ ${#missing[@]} = 0 ] && return
  echo "Installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The tests run a private Dovecot. The one that Debian would start for the whole machine stays off.
install_test_packages() {
  if is_installed dovecot-core; then
    install_packages "${test_packages[@]}"
    return
  fi
  local policy=/usr/sbin/policy-rc.d
  (
    if [ ! -e $policy ]; then
      trap 'as_root rm -f $policy' EXIT
      printf '#!/bin/sh\nexit 101\n' | as_root install -m 755 /dev/stdin $policy
    fi
    install_packages "${test_packages[@]}"
  )
  as_root update-rc.d dovecot disable
  if command -v systemctl >/dev/null; then as_root systemctl --quiet disable dovecot.service dovecot.socket; fi
}

node_is_recent() {
  node -e 'const [major, minor] = process.versions.node.split(".");
           process.exit(major * 100 + +minor >= 2019 ? 0 : 1)' 2>/dev/null
}

# The front end's tools need Node 20.19, and Debian 12 has 18. The Makefile looks in build/node first.
install_node() {
  export PATH=$PWD/build/node/node_modules/.bin:$PATH
  command -v npm >/dev/null || install_packages npm
  node_is_recent || npm install --prefix build/node --no-audit --no-fund node@20
}

install_packages "${build_packages[@]}" "${run_packages[@]}"
install_node
scripts/install-quickjs.sh
if [ "${1:-}" = test ]; then install_test_packages; fi
