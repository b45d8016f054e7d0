#!/usr/bin/env bash
# Installs every Debian package the program and its tests need. Idempotent and
# non-interactive: packages already present are left alone.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qtbase5-dev qttools5-dev-tools libqt5sql5-sqlite qttranslations5-l10n
  fonts-wqy-microhei breeze-icon-theme libqt5svg5
  libkreport3-dev libkproperty3-dev libkreport3-plugin-barcode libkf5coreaddons-dev
  libqt5printsupport5 cups cups-client cups-bsd libcups2-dev
  libfreexl-dev python3-xlwt python3-xlrd
  libqt5serialport5-dev socat
  qtmultimedia5-dev libqt5multimedia5-plugins gstreamer1.0-plugins-good
  libsodium-dev
  libcurl4-openssl-dev python3-aiosmtpd python3
  libsqlite3-dev poppler-utils zbar-tools sqlite3 unicode-data xauth xvfb
  galculator
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
