#!/usr/bin/env bash
# Shows that tools/check-layers.sh catches each kind of crossing: a line is added to one file of
# a scratch copy of the sources, and the check must then fail, naming that file; without it, the
# check must pass.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for folder in app data i18n platform ui bench tests; do
    cp -r "$root/$folder" "$scratch/"
done
check() { bash "$root/tools/check-layers.sh" "$scratch"; }

if ! out=$(check); then
    echo "the scratch copy fails as it is:"
    echo "$out"
    exit 1
fi

status=0
# file of the copy | the line added to it
while IFS='|' read -r file line; do
    [ -n "$file" ] || continue
    if [ ! -f "$scratch/$file" ]; then
        echo "no file $file to add \"$line\" to: the case needs another file"
        status=1
        continue
    fi
    cp "$scratch/$file" "$scratch/$file.orig"
    printf '%s\n' "$line" >>"$scratch/$file"
    if out=$(check); then
        echo "not caught: \"$line\" in $file"
        status=1
    elif ! grep -q "^$file:" <<<"$out"; then
        echo "caught, but not named: \"$line\" in $file:"
        echo "$out"
        status=1
    fi
    mv "$scratch/$file.orig" "$scratch/$file"
done <<'CASES'
ui/common/Widgets.cpp|#include "ui/window/MainWindow.h"
data/find/RecordFilter.cpp|#include "ui/info/AuthorWindow.h"
platform/desktop/Fonts.cpp|# include <data/records/RecordStore.h>
platform/desktop/Fonts.cpp|#include"ui/common/Widgets.h"
platform/system/LocalPath.cpp|#include "platform/desktop/Desktop.h"
data/find/RecordFilter.cpp|#include "ui/window/MainWindow.h"
data/find/RecordFilter.cpp|  #  include "platform/desktop/Desktop.h"
data/records/RecordStore.cpp|#include <platform/desktop/QtDesktop.h>
i18n/Messages.cpp|#include "data/Fields.h"
i18n/Messages.cpp|#include "ui/common/Widgets.h"
ui/info/ProgramInfo.cpp|#include "ui/window/MainWindow.h"
ui/info/ProgramInfo.cpp|#include "data/records/RecordStore.h"
ui/screen/Screen.cpp|#include "ui/view/ViewScreen.h"
ui/insert/InsertScreen.cpp|#include "ui/view/RecordMenu.h"
ui/insert/InsertScreen.cpp|#include "ui/window/StoreSession.h"
ui/view/ViewScreen.cpp|#include "ui/insert/InsertScreen.h"
ui/view/RecordMenu.cpp|#include "ui/exchange/CsvExchange.h"
ui/lists/NameListViews.cpp|#include "ui/view/FileMarks.h"
ui/exchange/CsvExchange.cpp|#include "ui/lists/NameListScreen.h"
ui/exchange/CsvExchange.cpp|#include "ui/window/MainWindow.h"
ui/view/RecordMenu.cpp|#include "ui/preview/PreviewWindow.h"
ui/preview/PreviewWindow.cpp|#include "ui/view/ViewScreen.h"
data/content/ContentText.cpp|#include "ui/common/Widgets.h"
bench/fasc_bench.cpp|#include "tests/Session.h"
ui/window/MainWindow.cpp|#include "../../data/records/RecordStore.h"
ui/window/MainWindow.cpp|#include "RecordStore.h"
CASES

# a source file in a folder the code map does not name
mkdir -p "$scratch/ui/grid"
echo '#include "ui/common/Widgets.h"' >"$scratch/ui/grid/Grid.cpp"
out=$(check) || true
if ! grep -q "^ui/grid/Grid.cpp:1: ui/common/Widgets.h: the file lies in no folder" <<<"$out"; then
    echo "not caught: a file in ui/grid/, a folder the code map does not name"
    status=1
fi

[ "$status" -eq 0 ] && echo "layering check: every kind of crossing is caught"
exit "$status"
