#!/usr/bin/env bash
# Proves the portable archive: unpacked into a fresh folder, with the system's Qt and SQLite
# libraries hidden, the program starts (offscreen and on an X display), uses only what it
# carries, and keeps its catalogue and language files in its own folder.
#   bash tools/package-test.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)"
(cd "$build" && cpack >/dev/null)
archive=$(ls "$build"/package/Fascicolario-*.tar.gz)

if [ "${FASC_HIDDEN_SYSTEM_LIBS:-}" != yes ] && [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    # again, in a mount namespace of its own where the system's Qt and SQLite are empty files
    exec unshare -m env FASC_HIDDEN_SYSTEM_LIBS=yes bash "$0" "$build"
fi
if [ "${FASC_HIDDEN_SYSTEM_LIBS:-}" = yes ]; then
    empty=$(mktemp)
    for lib in /usr/lib/x86_64-linux-gnu/libQt6*.so.6.* /usr/lib/x86_64-linux-gnu/libsqlite3.so.0.*; do
        mount --bind "$empty" "$lib"
    done
    mount -t tmpfs none /usr/lib/x86_64-linux-gnu/qt6
    echo "system Qt and SQLite hidden"
else
    echo "system libraries not hidden (needs root and unshare); checking the loaded ones only"
fi

work=$(mktemp -d)
trap 'kill "${app:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/stick" "$work/elsewhere"
tar xzf "$archive" -C "$work/stick"
folder=$(ls -d "$work"/stick/Fascicolario-*)
cd "$work/elsewhere"
printf 'Lavoro\r\n' >ctg
printf 'Rossi\r\n' >dst

fail() { echo "FAIL: $*" >&2; exit 1; }
# Every Qt library and platform plugin the running program has loaded must come from the folder.
check_loaded() {
    local maps="/proc/$1/maps"
    for _ in $(seq 100); do # up to 20 s on a busy machine
        grep -q "/plugins/platforms/$2" "$maps" 2>/dev/null && break
        kill -0 "$1" 2>/dev/null || fail "the program ended at start"
        sleep 0.2
    done
    grep -q "$folder/lib/libQt6Core.so" "$maps" || fail "Qt not loaded from the folder"
    grep -q "$folder/plugins/platforms/$2" "$maps" || fail "$2 not loaded from the folder"
    if grep -E 'libQt6|libsqlite3|/plugins/platforms/' "$maps" | grep -v "$folder" | grep -q .; then
        fail "a library from outside the folder: $(grep -E 'libQt6|libsqlite3' "$maps" | grep -v "$folder" | head -n 1)"
    fi
}

# offscreen
QT_QPA_PLATFORM=offscreen "$folder/Fascicolario" &
app=$!
check_loaded "$app" libqoffscreen.so
kill "$app"; wait "$app" 2>/dev/null || true
echo "offscreen: started from the folder"

# a real X display, closed by the user with the main panel's Close link
fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r num <"$fifo"
export DISPLAY=":$num"
env -u QT_QPA_PLATFORM "$folder/Fascicolario" &
app=$!
check_loaded "$app" libqxcb.so
win=
for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Fascicolario$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
    sleep 0.2
done
[ -n "$win" ] || fail "no main window on X"
sleep 0.5 # let it finish laying out
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" $((157 + 14 + 10)) $((HEIGHT - 586 + 126 + 129 + 10)) click 1
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the Close link did not end the program"
wait "$app" || fail "exit status $?"
[ -s "$folder/Fascicolario.db" ] || fail "no catalogue beside the program"
[ -s "$folder/lng.cds" ] || fail "no language file beside the program"
[ ! -e "$work/elsewhere/Fascicolario.db" ] || fail "catalogue written in the current directory"
echo "xcb: started, closed, and wrote its files beside itself"
echo "1 passed, 0 failed"
