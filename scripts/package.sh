#!/usr/bin/env bash
# Builds the Debian package listavo_<version>_amd64.deb into the repository's top folder.
# Install it with: sudo apt install ./listavo_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package
bash scripts/build.sh
rm -rf build/package
(cd build && cpack -G DEB -B package >/dev/null)
deb=$(ls build/package/listavo_*_amd64.deb)
mv -f "$deb" .
echo "$PWD/$(basename "$deb")"
