#!/usr/bin/env bash
# Installs what building and running need on Debian 12, when it is missing (with Qt's own texts
# in Italian and its GTK theme, which the portable archive carries, poppler's Qt binding for PDF
# files and libzip for the zipped office documents, Qt's readers of WebP, TIFF and SVG images for
# the preview); with --test, also what the tests need (an X
# server, a keyboard and pointer, a keyboard layout switch, a clipboard reader and GLib's
# desktop-entry launcher for the portable-archive test; the sqlite3 shell, poppler's command-line
# tools and unzip, which the benchmark measures the program against; and FUSE for the small file
# system that stands for a drive that does not answer).
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev libgl-dev libsqlite3-dev libpoppler-qt6-dev libzip-dev
    xdg-utils fonts-dejavu-core fonts-wine qt6-translations-l10n qt6-gtk-platformtheme
    qt6-image-formats-plugins libqt6svg6)
if [ "${1:-}" = --test ]; then
    packages+=(xvfb xdotool x11-xkb-utils xclip libglib2.0-bin sqlite3 fuse3 libfuse3-dev
        poppler-utils unzip)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
        exit 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
