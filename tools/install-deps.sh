#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config python3 dpkg-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # desktop program (the artwork and the dialogs use DejaVu Sans)
  qt6-base-dev fonts-dejavu-core
  # image formats and the interpreter's own libraries
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev libimagequant-dev libstb-dev
  liblcms2-dev libfreetype-dev libcurl4-openssl-dev
  libjbig2dec0-dev libopenjp2-7-dev libexpat1-dev  # further libraries GhostPCL's configure requires
  # resident PCL fonts, generated at build time
  python3-fonttools fonts-urw-base35
  # a TLS server with a self-signed certificate for the update check's test
  openssl
  # independent readers and fixture makers used by the tests
  imagemagick libtiff-tools libwmf-bin ghostscript emf2svg printemf python3-pil
  # the installed desktop entry and file type, checked by the install test
  desktop-file-utils shared-mime-info
  # peak memory in the encoder benchmark
  time
  # a Turkish locale built at test time (case-insensitive texts must not follow the locale)
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing Debian packages: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q >&2
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
