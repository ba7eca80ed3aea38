#!/usr/bin/env bash
# Takes screenshots of the real program under Xvfb: the main panel, the insert screen, the two
# name list screens and the view screen, in Italian and in English, over a small sample catalogue
# whose files lie in /tmp/laura (made here, but for one file that has moved away); then the grid's
# context menu, a record being edited, the preview of a PDF with a word of the find box marked, and
# the find box finding a record by a word of its file's text (once the files' text has been read).
#   bash tools/screenshots.sh [OUTDIR]     (default: docs/screenshots)
# Needs: xvfb, xdotool, imagemagick (installed here when missing and running as root).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(cd "$root" && mkdir -p "${1:-docs/screenshots}" && cd "${1:-docs/screenshots}" && pwd)"
exe="$root/build/app/Fascicolario"
[ -x "$exe" ] || bash "$root/tools/build.sh"
for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        [ "$(id -u)" -eq 0 ] || { echo "needs xvfb, xdotool and imagemagick" >&2; exit 1; }
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq xvfb xdotool imagemagick >/dev/null
    fi
done

work=$(mktemp -d)
files=/tmp/laura
made_files=
if [ ! -e "$files" ]; then
    made_files=1
    for f in Documenti/contratti/affitto-2026.pdf Documenti/banca/estratto-2026-11.pdf \
        Documenti/tasse/tari-2026.pdf Musica/natale.ogg; do
        mkdir -p "$(dirname "$files/$f")" && : >"$files/$f"
    done
    mkdir -p "$files/Immagini/elba-2026" # the train tickets were moved elsewhere
    # the contract is a real PDF, for the preview
    python3 - "$files/Documenti/contratti/affitto-2026.pdf" <<'PY'
import sys
lines = [(22, "CONTRATTO DI AFFITTO"), (13, ""), (13, "Tra lo Studio Verdi, locatore, e Laura Bianchi, conduttrice,"),
         (13, "si conviene l'affitto dell'ufficio in via Roma 12, Pisa,"), (13, "per l'anno 2026, alle condizioni che seguono."),
         (13, ""), (13, "1. Il canone di affitto annuo e' di 7.200 euro, in rate mensili."),
         (13, "2. Il contratto si rinnova ogni anno; la disdetta va data entro marzo."),
         (13, "3. Le spese condominiali sono a carico della conduttrice.")]
text, y = [], 770
for size, line in lines:
    text.append("BT /F1 %d Tf 72 %d Td (%s) Tj ET" % (size, y, line.replace("(", "\\(").replace(")", "\\)")))
    y -= size * 2
stream = "\n".join(text).encode("latin-1")
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
           b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream"]
out, offsets = b"%PDF-1.4\n", []
for i, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
fi
trap 'kill "${app:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"; [ -z "$made_files" ] || rm -rf "$files"' EXIT
cp "$exe" "$work/Fascicolario"
printf 'Contratti\r\nFatture\r\nMare\r\nMusica\r\nViaggi\r\n' >"$work/ctg"
printf 'Banca Rossi\r\nComune di Pisa\r\nLaura Bianchi\r\nStudio Verdi\r\n' >"$work/dst"
python3 - "$work/Fascicolario.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, Note TEXT, File TEXT)")
rows = [
    ("Contratti", "Studio Verdi", "Affitto ufficio 2026", "Rinnovo annuale, scade a marzo", "/tmp/laura/Documenti/contratti/affitto-2026.pdf"),
    ("Fatture", "Banca Rossi", "Estratto conto novembre", None, "/tmp/laura/Documenti/banca/estratto-2026-11.pdf"),
    ("Fatture", "Comune di Pisa", "TARI 2026", "Pagata il 12/10", "/tmp/laura/Documenti/tasse/tari-2026.pdf"),
    ("Mare", "Laura Bianchi", "Foto Elba", "Agosto, settimana al mare", "/tmp/laura/Immagini/elba-2026"),
    ("Musica", "Laura Bianchi", "Concerto di Natale", "Programma e biglietti", "/tmp/laura/Musica/natale.ogg"),
    ("Viaggi", "Studio Verdi", "Biglietti treno Roma", None, "/tmp/laura/Documenti/viaggi/roma.pdf"),
]
db.executemany("INSERT INTO records VALUES (?,?,?,?,?)", rows)
db.commit()
PY

fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r num <"$fifo"
export DISPLAY=":$num" QT_QPA_PLATFORM=xcb

# Clicks at a point of the main window's client area (below the menu bar).
click() {
    local win x y menu
    win=$(xdotool search --name '^Fascicolario$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    menu=$((HEIGHT - 586))
    xdotool mousemove --window "$win" $(( $1 )) $(( $2 + menu )) click 1
    sleep 0.7
}
shot() { import -window "$(xdotool search --name '^Fascicolario$' | head -n 1)" "$out/$1.png"; }

for lang in it en; do
    # the language the program remembers from its last run
    python3 -c 'import sqlite3,sys; d=sqlite3.connect(sys.argv[1]); d.execute("DROP TABLE IF EXISTS language"); d.execute("CREATE TABLE language (\"1\" TEXT, \"2\" INTEGER)"); d.execute("INSERT INTO language VALUES (NULL, ?)", (int(sys.argv[2]),)); d.commit()' "$work/lng.cds" "$([ "$lang" = en ] && echo 1 || echo 0)"
    (cd "$work" && exec ./Fascicolario) >/dev/null 2>&1 &
    app=$!
    sleep 2
    shot "main-$lang"
    click $((157 + 14 + 20)) $((126 + 81 + 10))   # Label9: insert screen
    shot "insert-$lang"
    kill "$app"; wait "$app" 2>/dev/null || true
    # the two name list screens
    for list in "categories 14 21" "addressees 358 21"; do
        set -- $list
        (cd "$work" && exec ./Fascicolario) >/dev/null 2>&1 &
        app=$!
        sleep 2
        click $((157 + $2 + 20)) $((126 + $3 + 10))
        shot "$1-$lang"
        kill "$app"; wait "$app" 2>/dev/null || true
    done
    (cd "$work" && exec ./Fascicolario) >/dev/null 2>&1 &
    app=$!
    sleep 2
    click $((157 + 354 + 20)) $((126 + 78 + 10))  # Label11: view screen
    sleep 0.5
    shot "view-$lang"
    # the context menu on the record whose file has moved (the last row of the grid)
    win=$(xdotool search --name '^Fascicolario$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    menu=$((HEIGHT - 586))
    xdotool mousemove --window "$win" 300 $((137 + menu)) click 3
    sleep 0.7
    import -window root -crop "620x350+$((X + 20))+$((Y + menu + 40))" +repage "$out/menu-$lang.png"
    xdotool key Escape
    sleep 0.3
    # the missing file in the grid, with its tooltip
    xdotool mousemove --window "$win" 700 $((137 + menu))
    sleep 1.5
    import -window root -crop "960x200+$((X + 8))+$((Y + menu + 30))" +repage "$out/missing-$lang.png"
    # editing that record
    xdotool mousemove --window "$win" 300 $((137 + menu)) click 3
    sleep 0.7
    xdotool key Up Up Up Return
    sleep 0.7
    shot "edit-$lang"
    kill "$app"; wait "$app" 2>/dev/null || true
    # the preview of the contract, the word found marked: the find box, then Space on the grid
    (cd "$work" && exec ./Fascicolario) >/dev/null 2>&1 &
    app=$!
    sleep 2
    click $((157 + 354 + 20)) $((126 + 78 + 10))  # Label11: view screen
    click $((8 + 480 + 60)) $((21 + 430 + 10))    # the find box
    xdotool type --delay 60 affitto
    sleep 0.7
    click 300 $((21 + 19 + 30))                   # the record found, first in the grid
    xdotool key space
    sleep 2.5
    import -window "$(xdotool search --name '^(Anteprima|Preview) ' | head -n 1)" "$out/preview-$lang.png"
    kill "$app"; wait "$app" 2>/dev/null || true
    # the files' text read (the menu's fourth item from the bottom), then a word only the
    # contract's text holds typed in the find box, its tooltip shown
    rm -f "$work/Fascicolario.idx"
    (cd "$work" && exec ./Fascicolario) >/dev/null 2>&1 &
    app=$!
    sleep 2
    click $((157 + 354 + 20)) $((126 + 78 + 10))  # Label11: view screen
    win=$(xdotool search --name '^Fascicolario$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    menu=$((HEIGHT - 586))
    xdotool mousemove --window "$win" 300 $((137 + menu)) click 3
    sleep 0.7
    xdotool key Up Up Up Up Return
    sleep 3
    # the summary's OK, where the box puts it over the window, in either language (no window
    # manager gives the box the keyboard)
    xdotool mousemove --window "$win" 595 315 click 1
    sleep 0.5
    click $((8 + 480 + 60)) $((21 + 430 + 10))    # the find box
    xdotool type --delay 60 disdetta
    sleep 1
    xdotool mousemove --window "$win" $((8 + 480 + 100)) $((menu + 21 + 430 + 10))
    sleep 2
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/textfind-$lang.png"
    kill "$app"; wait "$app" 2>/dev/null || true
done
echo "screenshots in $out"
