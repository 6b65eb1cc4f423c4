#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
  cmake g++ gcc make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  gzip
  libeigen3-dev
  libx11-dev libxext-dev libxtst-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils libxpm4
  xvfb xfonts-base xfonts-75dpi xdotool x11-utils imagemagick ghostscript
  liblua5.4-dev clang libclang-rt-14-dev
  locales-all
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
