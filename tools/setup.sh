#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the editor need,
# and only those that are missing.
set -euo pipefail

packages=(
  g++ cmake pkg-config make
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libgl-dev
  librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2 liblo-dev
  fluidsynth timgm6mb-soundfont
  fonts-liberation xvfb libxcb1-dev
  desktop-file-utils appstream lintian man-db dpkg-dev
  python3-mido
  clang-format shellcheck
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    as_root=()
  else
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y "${missing[@]}"
fi
