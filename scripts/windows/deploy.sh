#!/usr/bin/env bash
# Puts Windows programs into a folder with everything they load: the Qt DLLs, the Qt plugins the
# window programs load at run time, and the MinGW runtime DLLs.
#   deploy.sh <folder> <qt-prefix> <program.exe>...
# DLLs are found by following each file's import table (objdump -p), so only what is needed goes
# in. Windows' own DLLs stay out: those MinGW links through an import library of the same name
# (libkernel32.a for KERNEL32.dll, libws2_32.a for WS2_32.dll, ...) and the API sets
# (api-ms-win-*.dll, ext-ms-win-*.dll), which the Windows loader resolves. Any other DLL must
# lie in one of the folders below: one that does not stops the deploy, naming it and who imports
# it, rather than making a folder that fails on the operator's machine.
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
# and Qt's Russian translation, translations/qtbase_ru.qm.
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
  # Qt's own texts (the file dialog, "Cancel") in Russian, for the windows' Russian source texts.
  # Qt for Windows is built without its translations; the file is the same on every platform, so
  # it comes from the host's Qt of the same version (Debian's qt6-translations-l10n).
  translations="${TALLY_QT_TRANSLATIONS:-/usr/share/qt6/translations}"
  [ -f "$translations/qtbase_ru.qm" ] ||
    { echo "deploy: $translations/qtbase_ru.qm not found (qt6-translations-l10n)" >&2; exit 1; }
  mkdir -p "$dest/translations"
  cp "$translations/qtbase_ru.qm" "$dest/translations/"
fi

# Windows' own DLLs: those MinGW has an import library for (lib<name>.a, any case). The folders
# are searched first, so a DLL we ship never counts as Windows' own.
declare -A windows_own=()
for library in "/usr/$mingw/lib"/lib*.a; do
  name="$(basename "$library" .a)"
  name="${name#lib}"
  windows_own["${name,,}"]=1
done

declare -A seen=()
missing=()
while [ ${#queue[@]} -gt 0 ]; do
  file="${queue[0]}"
  queue=("${queue[@]:1}")
  imports="$("$objdump" -p "$file")" || { echo "deploy: objdump cannot read $file" >&2; exit 1; }
  for dll in $(sed -n 's/^\s*DLL Name: //p' <<<"$imports" | tr -d '\r'); do
    key="${dll,,}"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    found=""
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        found="$dir/$dll"
        break
      fi
    done
    if [ -n "$found" ]; then
      cp "$found" "$dest/$dll"
      queue+=("$dest/$dll")
    elif [ -z "${windows_own[${key%.dll}]:-}" ] && [[ "$key" != api-ms-win-* ]] &&
      [[ "$key" != ext-ms-win-* ]]; then
      missing+=("$dll (imported by $(basename "$file"))")
    fi
  done
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deploy: not found in ${search[*]}:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi

# The GNU toolchain keeps symbols in release DLLs; stripping halves the Qt DLLs. Every file is
# stripped and every failure counts, not only the last one.
unstripped=()
while IFS= read -r -d '' binary; do
  "$mingw-strip" --strip-unneeded "$binary" || unstripped+=("$binary")
done < <(find "$dest" -type f \( -name '*.dll' -o -name '*.exe' \) -print0)
if [ ${#unstripped[@]} -gt 0 ]; then
  echo "deploy: could not strip:" >&2
  printf '  %s\n' "${unstripped[@]}" >&2
  exit 1
fi
