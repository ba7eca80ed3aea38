#!/usr/bin/env bash
# Fails when a source file includes a project header across a line the code map in README.md
# draws, or names a project header other than by its path from the repository's root.
# Every include is read, quoted or angle-bracketed, whatever the blanks around "#" and "include".
#
#   folder             may include project headers of
#   app/               every folder
#   data/              data/, i18n/, platform/system/
#   i18n/              i18n/
#   platform/system/   platform/system/
#   platform/desktop/  platform/desktop/, platform/system/
#   ui/common/         ui/common/
#   ui/info/           ui/info/, ui/common/, i18n/, platform/
#   ui/screen/         ui/screen/, ui/common/, data/, i18n/, platform/
#   ui/insert/         ui/insert/, ui/screen/, ui/common/, data/, i18n/, platform/
#   ui/view/           ui/view/, ui/screen/, ui/common/, data/, i18n/, platform/
#   ui/lists/          ui/lists/, ui/screen/, ui/common/, data/, i18n/, platform/
#   ui/exchange/       ui/exchange/, ui/screen/, ui/common/, data/, i18n/, platform/
#   ui/preview/        ui/preview/, ui/screen/, ui/common/, data/, i18n/, platform/
#   ui/window/         ui/, data/, i18n/, platform/
#   bench/             bench/, data/, ui/, platform/
#   tests/             every folder
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

sources=$(find app data i18n platform ui bench tests -type f \( -name '*.cpp' -o -name '*.h' \) \
    2>/dev/null | sort)
# "file:line:text" of every include, then the table above applied to each
# shellcheck disable=SC2086
grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' $sources /dev/null | awk '
BEGIN {
    # the rows, longest folder first where one lies in another
    split("platform/system platform/desktop ui/common ui/info ui/screen ui/insert ui/view " \
          "ui/lists ui/exchange ui/preview ui/window app data i18n bench tests", rows, " ")
    may["app"] = ".*"
    may["tests"] = ".*"
    may["data"] = "^(data|i18n|platform/system)/"
    may["i18n"] = "^i18n/"
    may["platform/system"] = "^platform/system/"
    may["platform/desktop"] = "^platform/(desktop|system)/"
    may["ui/common"] = "^ui/common/"
    may["ui/info"] = "^(ui/info|ui/common|i18n|platform)/"
    may["ui/screen"] = "^(ui/screen|ui/common|data|i18n|platform)/"
    may["ui/insert"] = "^(ui/insert|ui/screen|ui/common|data|i18n|platform)/"
    may["ui/view"] = "^(ui/view|ui/screen|ui/common|data|i18n|platform)/"
    may["ui/lists"] = "^(ui/lists|ui/screen|ui/common|data|i18n|platform)/"
    may["ui/exchange"] = "^(ui/exchange|ui/screen|ui/common|data|i18n|platform)/"
    may["ui/preview"] = "^(ui/preview|ui/screen|ui/common|data|i18n|platform)/"
    may["ui/window"] = "^(ui|data|i18n|platform)/"
    may["bench"] = "^(bench|data|ui|platform)/"
    project = "^(app|data|i18n|platform|ui|tests|bench|tools)/"
    status = 0
}
function complain(text) {
    print text
    status = 1
}
{
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    quoted = text ~ /include[[:space:]]*"/
    path = text
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][[:space:]]*/, "", path)
    sub(/[">[:space:]].*/, "", path)
    row = ""
    for (i = 1; i in rows; ++i)
        if (index(file, rows[i] "/") == 1) { row = rows[i]; break }
    where = file ":" line ": " path
    if (row == "")
        complain(where ": the file lies in no folder of the code map")
    else if (path ~ /(^|\/)[.][.]?\//)
        complain(where ": a project header named by a relative path")
    else if (path ~ project) {
        if (path !~ may[row] || (row in refused && path ~ refused[row]))
            complain(where ": " row "/ may not include it")
    } else if (quoted && path !~ /\// && path ~ /[.]h$/)
        complain(where ": a project header named without its folder")
}
END {
    if (status == 0)
        print "layers: no forbidden include"
    exit status
}'
