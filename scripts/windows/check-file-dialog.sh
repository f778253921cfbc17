#!/usr/bin/env bash
# The packaged tool saves and opens configuration files through Qt's file dialog (Windows' own
# dialog on Windows), not the typed-path window of a Qt built without it, and Qt's own texts can
# speak Russian.
#   check-file-dialog.sh <folder>
# tally-config.exe must import QFileDialog::getSaveFileName and getOpenFileName from
# Qt6Widgets.dll, the Qt6Widgets.dll beside it must export them (a program built against a Qt
# without the dialog imports neither), and Qt's Russian translation must lie in translations/.
# (The test programs under wine open the dialog itself: tests/ui/file_folder_test.cpp.)
set -uo pipefail
dir="$(cd "$1" && pwd)"
objdump=x86_64-w64-mingw32-objdump
failures=0
imports="$("$objdump" -p "$dir/tally-config.exe")" || { echo "check-file-dialog: objdump failed"; exit 1; }
exports="$("$objdump" -p "$dir/Qt6Widgets.dll")" || { echo "check-file-dialog: objdump failed"; exit 1; }
for function in getSaveFileName getOpenFileName; do
  # The mangled name: _ZN11QFileDialog15getSaveFileNameEP7QWidget...
  symbol="_ZN11QFileDialog${#function}${function}E"
  if ! grep -q "$symbol" <<<"$imports"; then
    echo "check-file-dialog: tally-config.exe does not call QFileDialog::$function"
    failures=$((failures + 1))
  elif ! grep -q "$symbol" <<<"$exports"; then
    echo "check-file-dialog: Qt6Widgets.dll has no QFileDialog::$function"
    failures=$((failures + 1))
  else
    echo "check-file-dialog: tally-config.exe calls QFileDialog::$function of Qt6Widgets.dll"
  fi
done
if [ -f "$dir/translations/qtbase_ru.qm" ]; then
  echo "check-file-dialog: Qt's Russian texts are in translations/qtbase_ru.qm"
else
  echo "check-file-dialog: translations/qtbase_ru.qm is missing"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
