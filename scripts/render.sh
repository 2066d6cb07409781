#!/bin/sh
# Renders the app's screens to PNG for review (offscreen, nothing touches the user's stores).
#   scripts/render.sh [out-dir]   (default: build/screens)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
OUT=${1:-$ROOT/build/screens}
mkdir -p "$OUT"
sh scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target qav-screenshot
SHOT="$ROOT/build/dev/qav-screenshot"
export QT_QPA_PLATFORM=offscreen
"$SHOT" --scene first-start --out "$OUT/first-start.png"
"$SHOT" --scene first-start --size 420x760 --out "$OUT/first-start-narrow.png"
"$SHOT" --scene unlock --out "$OUT/unlock.png"
"$SHOT" --scene unlock --palette 8 --out "$OUT/unlock-grafite.png"
"$SHOT" --scene workspace --out "$OUT/workspace.png"
"$SHOT" --scene workspace --size 820x760 --out "$OUT/workspace-narrow.png"
"$SHOT" --scene workspace-fila --out "$OUT/workspace-fila.png"
"$SHOT" --scene workspace-more --out "$OUT/workspace-more.png"
"$SHOT" --scene workspace-menu --out "$OUT/workspace-menu.png"
"$SHOT" --scene workspace-accounts --out "$OUT/workspace-accounts.png"
"$SHOT" --scene workspace-accounts-empty --size 700x640 --out "$OUT/workspace-accounts-empty.png"
"$SHOT" --scene workspace-status --out "$OUT/workspace-status.png"
"$SHOT" --scene workspace-collapsed --out "$OUT/workspace-collapsed.png"
"$SHOT" --scene workspace-open-error --out "$OUT/workspace-open-error.png"
"$SHOT" --scene workspace-open-error --size 420x760 --out "$OUT/workspace-open-error-narrow.png"
"$SHOT" --scene servers --out "$OUT/servers.png"
"$SHOT" --scene servers --size 420x760 --out "$OUT/servers-narrow.png"
"$SHOT" --scene servers-remove --out "$OUT/servers-remove.png"
"$SHOT" --scene add-server-error --out "$OUT/add-server-error.png"
"$SHOT" --scene add-server-profile --out "$OUT/add-server-profile.png"
"$SHOT" --scene add-server-profile --size 420x760 --out "$OUT/add-server-profile-narrow.png"
"$SHOT" --scene conversation-light-wide --out "$OUT/conversation-light-wide.png"
"$SHOT" --scene conversation-dark-narrow --size 420x760 --out "$OUT/conversation-dark-narrow.png"
"$SHOT" --scene conversation-selection --out "$OUT/conversation-selection.png"
"$SHOT" --scene conversation-image --out "$OUT/conversation-image.png"
"$SHOT" --scene conversation-file --out "$OUT/conversation-file.png"
"$SHOT" --scene conversation-attachments --out "$OUT/conversation-attachments.png"
"$SHOT" --scene conversation-attachments-dark --size 420x760 --out "$OUT/conversation-attachments-dark.png"
"$SHOT" --scene conversation-error --out "$OUT/conversation-error.png"
"$SHOT" --scene conversation-offline --out "$OUT/conversation-offline.png"
"$SHOT" --scene conversation-scripts --out "$OUT/conversation-scripts.png"
"$SHOT" --scene conversation-scripts-dark --size 420x760 --out "$OUT/conversation-scripts-dark.png"
"$SHOT" --scene conversation-menu --out "$OUT/conversation-menu.png"
"$SHOT" --scene conversation-menu-dark --size 420x760 --out "$OUT/conversation-menu-dark.png"
"$SHOT" --scene composer --size 900x560 --out "$OUT/composer.png"
"$SHOT" --scene composer-dark --size 900x560 --out "$OUT/composer-dark.png"
"$SHOT" --scene composer-sending --size 900x300 --out "$OUT/composer-sending.png"
"$SHOT" --scene composer-writing --size 900x560 --out "$OUT/composer-writing.png"
"$SHOT" --scene composer-canned --size 900x560 --out "$OUT/composer-canned.png"
"$SHOT" --scene composer-attach --size 900x560 --out "$OUT/composer-attach.png"
echo "render: screens written to $OUT"
