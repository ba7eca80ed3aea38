#!/bin/sh
# Puts Fascicolario in the desktop's menu for this user: writes a desktop entry that starts the
# program from this folder, wherever the folder is. Run it again after moving the folder.
#   sh add-to-menu.sh            adds the entry (or brings it up to date)
#   sh add-to-menu.sh --remove   takes it out again
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$apps/fascicolario.desktop"

case "${1:-}" in
"") ;;
--remove)
    rm -f "$entry"
    printf 'removed %s\n' "$entry"
    exit 0
    ;;
*)
    echo "usage: sh add-to-menu.sh [--remove]" >&2
    exit 2
    ;;
esac
case "$here" in
*'
'*)
    echo "a folder whose name holds a line break cannot be named in a desktop entry" >&2
    exit 1
    ;;
esac

# A string value of a desktop entry: a backslash is written as two.
string() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }
# One argument of Exec: in double quotes, with " ` $ \ escaped, and % doubled (a field code
# otherwise); then written as a string value.
argument() { string "\"$(printf '%s' "$1" | sed 's/[\\"`$]/\\&/g; s/%/%%/g')\""; }

mkdir -p "$apps"
tmp="$entry.new"
{
    grep -v -e '^Exec=' -e '^TryExec=' -e '^Path=' -e '^Icon=' -e '^#' \
        "$here/share/applications/fascicolario.desktop"
    # GLib (GNOME's launcher) looks for the program under its still-escaped name, so a path
    # with a % in it is started through env, which GLib finds.
    case "$here" in
    *%*) printf 'Exec=env %s\n' "$(argument "$here/Fascicolario")" ;;
    *) printf 'Exec=%s\n' "$(argument "$here/Fascicolario")" ;;
    esac
    printf 'TryExec=%s\n' "$(string "$here/Fascicolario")"
    printf 'Path=%s\n' "$(string "$here")"
    printf 'Icon=%s\n' "$(string "$here/share/icons/hicolor/256x256/apps/fascicolario.png")"
} >"$tmp"
mv -f "$tmp" "$entry"
printf 'added %s\n' "$entry"
