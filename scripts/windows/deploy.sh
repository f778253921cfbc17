#!/usr/bin/env bash
# Puts Windows programs into a folder with everything they load: the Qt DLLs, the Qt plugins the
# window programs load at run time, and the MinGW runtime DLLs.
#   deploy.sh <folder> <qt-prefix> <program.exe>...
# DLLs are found by following each file's import table (objdump -p), so only what is needed goes
# in. A DLL found in none of the folders below is Windows' own (KERNEL32.dll, WS2_32.dll, ...).
set -euo pipefail
dest="$1"
qt="$2"
shift 2
mingw=x86_64-w64-mingw32
objdump=$mingw-objdump
gcc_runtime="$(dirname "$($mingw-g++-posix -print-file-name=libstdc++-6.dll)")"
search=("$qt/bin" "$gcc_runtime" "/usr/$mingw/lib")

mkdir -p "$dest"
queue=()
for program in "$@"; do
  cp "$program" "$dest/"
  queue+=("$dest/$(basename "$program")")
done

# Plugins are loaded by name at run time, so no import table names them. Only window programs
# (those that import Qt6Gui.dll) get them:
#   platforms/qwindows.dll      the Windows platform
#   platforms/qoffscreen.dll    the headless platform (-platform offscreen), for checks and scripts
#   styles/qwindowsvistastyle   the native look of file and message boxes
#   imageformats/qico.dll       reads logo_ico.ico, the icon every window shows
needs_gui=0
for program in "${queue[@]}"; do
  # Read the whole table first: grep -q would end the pipe early and pipefail report objdump's error.
  imports="$("$objdump" -p "$program")"
  grep -q "DLL Name: Qt6Gui.dll" <<<"$imports" && needs_gui=1
done
if [ "$needs_gui" = 1 ]; then
  for plugin in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll \
    imageformats/qico.dll; do
    mkdir -p "$dest/$(dirname "$plugin")"
    cp "$qt/plugins/$plugin" "$dest/$plugin"
    queue+=("$dest/$plugin")
  done
fi

declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
  file="${queue[0]}"
  queue=("${queue[@]:1}")
  for dll in $("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr -d '\r'); do
    key="${dll,,}"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$dest/$dll"
        queue+=("$dest/$dll")
        break
      fi
    done
  done
done

# The GNU toolchain keeps symbols in release DLLs; stripping halves the Qt DLLs.
find "$dest" -name '*.dll' -o -name '*.exe' | while read -r binary; do
  $mingw-strip --strip-unneeded "$binary"
done
