#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Listavo need.
# Usage: deps.sh [run|test|package|fuzz]   (test adds the servers the test suite talks to and the
# package checks; package adds the tools that build the Debian package; fuzz adds clang for the
# libFuzzer build of tests/fuzz, whose targets the test run builds as plain programs)
set -euo pipefail
. "$(dirname "$0")/root.sh"
what=${1:-run}
pkgs=(
  cmake g++ make ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libcurl4-openssl-dev libidn2-dev libssl-dev openssl libfreexl-dev
  libxlsxwriter-dev libquazip1-qt6-dev libphonenumber-dev fonts-liberation2
  xdg-utils
)
packaging=(dpkg-dev file)
if [ "$what" = package ]; then
  pkgs+=("${packaging[@]}")
fi
if [ "$what" = test ]; then
  pkgs+=(firebird3.0-server python3 python3-aiosmtpd curl util-linux
        poppler-utils libreoffice-calc-nogui libreoffice-writer-nogui
        "${packaging[@]}" lintian desktop-file-utils appstream spamassassin
        dovecot-imapd dovecot-pop3d)
fi
if [ "$what" = fuzz ]; then
  pkgs+=(clang-14)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
