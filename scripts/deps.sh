#!/bin/sh
# Installs what building, running and testing need on Debian 12 (as root). Quiet and quick when
# everything is already there.
set -eu
PACKAGES="build-essential cmake ninja-build clang-format-14 qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools
 qt6-websockets-dev qt6-multimedia-dev qt6-httpserver-dev qt6-svg-dev qt6-tools-dev-tools qt6-translations-l10n
 qtkeychain-qt6-dev qcoro-qt6-dev libgl-dev libxkbcommon-dev
 qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtquick
 qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qtquick-window
 qml6-module-qtquick-templates qml6-module-qtquick-shapes qml6-module-qtmultimedia qml6-module-qttest
 qml6-module-qt-labs-folderlistmodel
 libgl1-mesa-dri fonts-dejavu-core fonts-noto-color-emoji
 xvfb xauth x11-utils openbox dbus dbus-x11 gnome-keyring libsecret-1-0 python3-dbusmock
 pulseaudio pulseaudio-utils gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
 gstreamer1.0-libav gstreamer1.0-pulseaudio gstreamer1.0-tools ffmpeg"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
        echo "deps: these packages are missing and installing them needs root:$missing" >&2
        exit 1
    fi
else
    SUDO=
fi
echo "deps: installing$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
