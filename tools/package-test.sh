#!/usr/bin/env bash
# Proves the portable archive: unpacked into a fresh folder, with the system's Qt and SQLite
# libraries hidden, the program starts (on an X display and offscreen), uses only what it
# carries, opens on its main panel with no error at a first start, whether started in its
# folder or from the desktop entry that add-to-menu.sh writes, and keeps its catalogue and
# language files in its own folder. On an Italian GNOME desktop with a US international keyboard,
# every plugin it carries is loaded from the folder, with Qt's Italian texts, and dead keys type
# accented letters.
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
    for lib in /usr/lib/x86_64-linux-gnu/libQt6*.so.6.* /usr/lib/x86_64-linux-gnu/libsqlite3.so.0.* \
        /usr/lib/x86_64-linux-gnu/libpoppler*.so.* /usr/lib/x86_64-linux-gnu/libzip.so.*; do
        mount --bind "$empty" "$lib"
    done
    mount -t tmpfs none /usr/lib/x86_64-linux-gnu/qt6
    [ ! -d /usr/share/qt6/translations ] || mount -t tmpfs none /usr/share/qt6/translations
    echo "system Qt, its plugins and translations, SQLite, poppler and libzip hidden"
else
    echo "system libraries not hidden (needs root and unshare); checking the loaded ones only"
fi

work=$(mktemp -d)
app= # the program's process while it runs
trap 'kill ${app:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Runs the command until it succeeds, every tenth of a second, for at most `seconds` (generous:
# the machine may be busy); fails if it never does.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
running() { [ -e "/proc/$1" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
ended() { ! running "$1"; }

# Unpacks the archive into a new folder DIR and prints the program's folder.
unpack() {
    mkdir -p "$1"
    tar xzf "$archive" -C "$1"
    local folder
    folder=$(ls -d "$1"/Fascicolario-*)
    # the name lists ship empty, so that a first start finds them
    for list in ctg dst; do
        [ -f "$folder/$list" ] && [ ! -s "$folder/$list" ] || fail "no empty $list in the archive"
    done
    echo "$folder"
}
folder=$(unpack "$work/stick")
menuFolder=$(unpack "$work/chiavetta d'archivio") # a folder name the desktop entry must quote
mkdir "$work/elsewhere" "$work/home"
cd "$work/elsewhere"

# Every Qt library and platform plugin the running program has loaded must come from its folder.
check_loaded() {
    local maps="/proc/$1/maps" from=$2 plugin=$3
    wait_for 30 grep -q "/plugins/platforms/$plugin" "$maps" ||
        fail "$plugin never loaded (the program ended at start?)"
    grep -qF "$from/lib/libQt6Core.so" "$maps" || fail "Qt not loaded from the folder"
    grep -qF "$from/plugins/platforms/$plugin" "$maps" || fail "$plugin not loaded from the folder"
    if grep -E 'libQt6|libsqlite3|/plugins/platforms/' "$maps" | grep -vF "$from" | grep -q .; then
        fail "a library from outside the folder: $(grep -E 'libQt6|libsqlite3' "$maps" | grep -vF "$from" | head -n 1)"
    fi
}

# ---- on an X display ----
fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r num <"$fifo"
export DISPLAY=":$num"

shown() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }
some_window() { [ -n "$(shown "$1")" ] || ! running "$1"; }
menu_open() { [ "$(shown "$1" | wc -l)" -ge 2 ]; }

# A first start shows the main panel and nothing else: an error box would come first, before
# the main window (it is shown while the window is being built), and would be the one seen.
check_main_panel() {
    local pid=$1
    wait_for 30 some_window "$pid" || fail "no window on X"
    running "$pid" || fail "the program ended at start"
    local windows win
    windows=$(shown "$pid")
    [ "$(wc -l <<<"$windows")" -eq 1 ] || fail "more than one window at start"
    win=$windows
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$(xdotool getwindowname "$win")" = Fascicolario ] && [ "$WIDTH" -eq 978 ] ||
        fail "the first window is not the main panel: \"$(xdotool getwindowname "$win")\" ${WIDTH}x$HEIGHT"
}

# Closes the program as the user does with the keyboard, File > Close, and waits for its end.
close_with_menu() {
    local pid=$1 win
    win=$(shown "$pid")
    [ "$(wc -l <<<"$win")" -eq 1 ] || fail "a window besides the main one before closing"
    xdotool windowfocus --sync "$win"
    xdotool key alt+f
    wait_for 30 menu_open "$pid" || fail "the File menu did not open"
    xdotool key c
    wait_for 30 ended "$pid" || fail "File > Close did not end the program"
}

# Its files are beside it, the name lists are the shipped empty ones, none in the current folder.
check_files() {
    local from=$1
    [ -s "$from/Fascicolario.db" ] || fail "no catalogue beside the program"
    [ -s "$from/lng.cds" ] || fail "no language file beside the program"
    [ ! -s "$from/ctg" ] && [ ! -s "$from/dst" ] || fail "the empty name lists changed"
    [ ! -e "$work/elsewhere/Fascicolario.db" ] || fail "catalogue written in the current directory"
    [ ! -e "$work/elsewhere/ctg" ] || fail "a name list written in the current directory"
}

# a first start in the program's own folder
(cd "$folder" && exec env -u QT_QPA_PLATFORM ./Fascicolario) &
app=$!
check_loaded "$app" "$folder" libqxcb.so
check_main_panel "$app"
close_with_menu "$app"
wait "$app" || fail "exit status $?"
app=
check_files "$folder"
echo "xcb: a first start in the folder opened on the main panel, closed, and wrote its files beside itself"

# a first start from the desktop's menu, through the entry add-to-menu.sh writes
export XDG_DATA_HOME="$work/home/share"
sh "$menuFolder/add-to-menu.sh" >/dev/null
entry="$XDG_DATA_HOME/applications/fascicolario.desktop"
[ -f "$entry" ] || fail "add-to-menu.sh wrote no entry"
env -u QT_QPA_PLATFORM gio launch "$entry" || fail "gio launch: exit status $?"
# started by gio, not by this script: found by its executable
started_from_menu() {
    local proc
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/exe" 2>/dev/null)" = "$menuFolder/Fascicolario" ] && running "${proc#/proc/}"; then
            app=${proc#/proc/}
            return 0
        fi
    done
    return 1
}
wait_for 30 started_from_menu || fail "the desktop entry started no program"
[ "$(readlink "/proc/$app/cwd")" = "$menuFolder" ] || fail "not started in its own folder"
check_loaded "$app" "$menuFolder" libqxcb.so
check_main_panel "$app"
close_with_menu "$app"
app=
check_files "$menuFolder"
sh "$menuFolder/add-to-menu.sh" --remove >/dev/null
[ ! -e "$entry" ] || fail "add-to-menu.sh --remove left the entry"
echo "desktop entry: started the program in its folder on the main panel"

# ---- an Italian GNOME desktop, a US international keyboard, IBus asked for but not running ----
italian=$(unpack "$work/italiano")
setxkbmap us -variant intl || fail "setxkbmap could not set the US international keyboard"
(cd "$italian" && exec env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_MESSAGES LC_ALL=it_IT.UTF-8 \
    LANG=it_IT.UTF-8 XDG_CURRENT_DESKTOP=GNOME QT_IM_MODULE=ibus QT_DEBUG_PLUGINS=1 \
    ./Fascicolario 2>"$work/italiano.log") &
app=$!
check_loaded "$app" "$italian" libqxcb.so
check_main_panel "$app"
# Every plugin the folder carries (offscreen's is seen below; the image formats' are loaded for a
# picture) was loaded, from the folder: the
# GTK theme, IBus's input context and, IBus not running, the compose one in its place.
loaded_from_folder() { grep -qF "$italian/$1" "/proc/$app/maps"; }
plugins=$(cd "$italian" && find plugins -name '*.so' ! -name libqoffscreen.so ! -path '*/imageformats/*' |
    sort)
for plugin in $plugins; do
    wait_for 30 loaded_from_folder "$plugin" ||
        fail "$plugin not loaded: $(grep -F "${plugin##*/}" "$work/italiano.log" | tail -n 2)"
    grep -qF "\"$italian/$plugin\" loaded library" "$work/italiano.log" ||
        fail "QT_DEBUG_PLUGINS does not report $plugin loaded"
done
loaded_from_folder translations/qtbase_it.qm || fail "Qt's Italian texts not loaded from the folder"
echo "Italian desktop: loaded from the folder:" $plugins translations/qtbase_it.qm

# The main panel's insert link, then the insert screen's subject box, clicked where they lie in
# the window (no window manager: the window has no frame, and the menu bar's height is what the
# window has above its 586 pixels of screens); what the box holds is read through the clipboard.
win=$(shown "$app")
eval "$(xdotool getwindowgeometry --shell "$win")"
menuBar=$((HEIGHT - 586))
copied() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true; }
subject_holds() {
    xdotool mousemove --window "$win" 250 $((menuBar + 77 + 93 + 10)) click 1 key ctrl+a ctrl+c
    [ "$(copied)" = "$1" ]
}
xdotool mousemove --window "$win" $((157 + 14 + 30)) $((menuBar + 126 + 81 + 12)) click 1
# until the insert screen is up: the box takes a word
probe() { subject_holds ok || { xdotool key ctrl+a type ok; false; }; }
wait_for 30 probe || fail "the insert screen's subject box was not reached"
xdotool key ctrl+a BackSpace a dead_acute e dead_grave a
wait_for 10 subject_holds "aéà" || fail "dead keys: the subject box holds \"$(copied)\", not \"aéà\""
echo "Italian desktop: a dead_acute e dead_grave a typed \"aéà\""
kill "$app"
wait "$app" 2>/dev/null || true
app=

# ---- a PDF's preview, poppler and Qt from the folder ----
# a one-page PDF (its cross-reference table left for poppler to rebuild) and a record for it
printf '%s\n' '%PDF-1.4' '1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj' \
    '2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj' \
    '3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R' \
    '/Resources << /Font << /F1 5 0 R >> >> >> endobj' '4 0 obj << /Length 44 >> stream' \
    'BT /F1 24 Tf 20 100 Td (Fascicolario) Tj ET' 'endstream endobj' \
    '5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj' \
    'trailer << /Size 6 /Root 1 0 R >>' '%%EOF' >"$work/contratto.pdf"
# the shell through the folder's own SQLite, the system's being hidden
LD_LIBRARY_PATH="$italian/lib" sqlite3 "$italian/Fascicolario.db" \
    "CREATE TABLE IF NOT EXISTS records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, Note TEXT, File TEXT); INSERT INTO records VALUES ('Lavoro', 'Rossi', 'contratto', '', '$work/contratto.pdf')" ||
    fail "the record could not be stored"
(cd "$italian" && exec env -u QT_QPA_PLATFORM ./Fascicolario) &
app=$!
check_loaded "$app" "$italian" libqxcb.so
check_main_panel "$app"
win=$(shown "$app")
eval "$(xdotool getwindowgeometry --shell "$win")"
menuBar=$((HEIGHT - 586))
# the main panel's View all records link, then the grid's first row, then Space
xdotool mousemove --window "$win" $((157 + 354 + 30)) $((menuBar + 126 + 78 + 12)) click 1
sleep 1
xdotool mousemove --window "$win" $((24 + 30 + 60)) $((menuBar + 77 + 19 + 30)) click 1 key space
# a window of its own, titled with the file's name
preview_shown() {
    local w
    for w in $(shown "$app"); do
        [ "$(xdotool getwindowname "$w")" != "Anteprima – contratto.pdf" ] || return 0
    done
    return 1
}
wait_for 30 preview_shown ||
    fail "no preview window: $(for w in $(shown "$app"); do xdotool getwindowname "$w"; done)"
sleep 2 # the page is read and drawn meanwhile
running "$app" || fail "the program ended while previewing a PDF"
grep -qF "$italian/lib/libpoppler-qt6.so" "/proc/$app/maps" || fail "poppler not loaded from the folder"
if grep -E 'libpoppler|libzip' "/proc/$app/maps" | grep -vF "$italian" | grep -q .; then
    fail "poppler or libzip from outside the folder"
fi
kill "$app"
wait "$app" 2>/dev/null || true
app=
echo "preview: a PDF previewed in a window of its own, poppler loaded from the folder"

# ---- offscreen, started from another folder with lists of its own ----
printf 'Lavoro\r\n' >ctg
printf 'Rossi\r\n' >dst
QT_QPA_PLATFORM=offscreen "$folder/Fascicolario" &
app=$!
check_loaded "$app" "$folder" libqoffscreen.so
kill "$app"
wait "$app" 2>/dev/null || true
app=
echo "offscreen: started from the folder"
echo "1 passed, 0 failed"
