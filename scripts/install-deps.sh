#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, and only
# those that are missing, so that a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev
  libcairo2-dev libfontconfig-dev libfreetype-dev
  nlohmann-json3-dev
  libgtest-dev libbenchmark-dev
  fonts-comic-neue fonts-eurofurence
  xdg-utils  # xdg-open, which opens the credits link in the browser
)
if [[ "${1:-}" == "--test" ]]; then
  # The end-to-end test drives a real window on a virtual display.
  packages+=(xvfb xauth xdotool x11-apps imagemagick)
  # The fuzz targets need clang and its libFuzzer and sanitizer runtimes, which Debian 12's
  # clang (clang-14) only recommends. GCC's own sanitizer runtimes come with g++.
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
