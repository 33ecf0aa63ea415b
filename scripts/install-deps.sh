#!/usr/bin/env bash
# Installs every package quorvel needs to build, test and run, on Debian 12.
set -euo pipefail

packages=(
  build-essential g++ clang-14 libclang-rt-14-dev cmake ninja-build pkg-config git
  qt6-base-dev qt6-svg-dev qt6-charts-dev qt6-multimedia-dev qt6-httpserver-dev qt6-tools-dev
  qt6-qpa-plugins libqt6svgwidgets6 libqt6opengl6-dev libxkbcommon-dev libgl-dev libvulkan-dev qcoro-qt6-dev
  libsqlitecpp-dev libsqlite3-dev nlohmann-json3-dev libsimdjson-dev libicu-dev libcrypt-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core openssl xvfb xauth
  # the toolkit's own texts (context menus, standard dialogs) in French
  qt6-translations-l10n
  # the syntax check of the application code for Windows
  g++-mingw-w64-x86-64-posix
  # the level emojis of the logs viewer
  fonts-noto-color-emoji
  # the end-to-end tests and process benchmarks: X input, screenshots, X damage events, and their driver
  xdotool imagemagick libxtst6 libxdamage1 python3
  # the media back end of the alert sounds: Ogg Vorbis and WAV decoding
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
