#!/bin/sh
# Builds and starts QAV VOZU. Without --server, the Chatwoot simulator starts beside it; its
# address and token are shown, and handed to the app for this run only (never stored by the
# build), so that a first start opens the add-server screen already filled in.
#   scripts/run.sh            app + simulator
#   scripts/run.sh --server   app only, for a real Chatwoot server
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
sh scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target morvik chatwoot-sim
BUILD="$ROOT/build/dev"

SIM_PID=
SUGGEST_URL=
SUGGEST_TOKEN=
cleanup() { [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true; }
trap cleanup EXIT INT TERM
if [ "${1:-}" != "--server" ]; then
    SIM_LOG=$(mktemp)
    "$BUILD/chatwoot-sim" --port "${QAV_SIM_PORT:-3000}" >"$SIM_LOG" 2>&1 &
    SIM_PID=$!
    i=0
    until grep -q "token" "$SIM_LOG" 2>/dev/null || grep -q "simulator at" "$SIM_LOG" 2>/dev/null; do
        i=$((i + 1)); [ $i -gt 50 ] && { cat "$SIM_LOG" >&2; echo "run: the simulator did not start" >&2; exit 1; }
        sleep 0.1
    done
    sleep 0.2
    echo "------------------------------------------------------------"
    cat "$SIM_LOG"
    echo "With no server stored, the app opens \"Conectar servidor\" filled in with them:"
    echo "press \"Validar e listar contas\", then \"Salvar servidor\"."
    echo "------------------------------------------------------------"
    SUGGEST_URL=$(sed -n 's/^Chatwoot simulator at //p' "$SIM_LOG" | head -n 1)
    SUGGEST_TOKEN=$(sed -n 's/^token: //p' "$SIM_LOG" | head -n 1)
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # No desktop: run inside the headless session (keyring, D-Bus, virtual display).
    QAV_SUGGEST_SERVER_URL="$SUGGEST_URL" QAV_SUGGEST_SERVER_TOKEN="$SUGGEST_TOKEN" \
        sh scripts/headless-session.sh "$BUILD/morvik"
else
    QAV_SUGGEST_SERVER_URL="$SUGGEST_URL" QAV_SUGGEST_SERVER_TOKEN="$SUGGEST_TOKEN" "$BUILD/morvik"
fi
