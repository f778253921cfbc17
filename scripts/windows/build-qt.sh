#!/usr/bin/env bash
# Builds Qt base for 64-bit Windows from Debian's qt6-base source, once.
#   build-qt.sh [prefix]     (default ~/.cache/tally-config/qt-6.4.2-win64)
# A prefix that already holds a finished build is reused as it is.
# The build folder beside it (…-build, about 0.9 GB) may be deleted afterwards.
# Two runs never build in the same folder: a second run for the same prefix says so and waits for
# the first, then reuses its result.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${TALLY_CACHE:-$HOME/.cache/tally-config}"
prefix="${1:-$cache/qt-6.4.2-win64}"
stamp="$prefix/.tally-config-complete"

# The lock file lies beside the prefix (another engineer's or CI job's run on the same machine
# uses the same cache). The lock is held until this script and everything it started have ended.
mkdir -p "$(dirname "$prefix")"
exec 8>>"$prefix.lock"
if ! flock -n 8; then
  echo "Qt for Windows: another run is building into $prefix; waiting for it to end" >&2
  flock 8
fi

if [ -f "$stamp" ]; then
  echo "Qt for Windows: reusing $prefix"
  exit 0
fi

src=$("$here/fetch-qt-source.sh" "$cache/qt-6.4.2-src-work" | tail -n1)
build="$prefix-build"

# Qt 6.4.2's Windows Vista style includes <qinputdialog.h> without the guard its uses have, so it
# fails to compile with the inputdialog feature off (below). Guard the include, once.
vista="$src/src/plugins/styles/windowsvista/qwindowsvistastyle_p_p.h"
if grep -qx '#include <qinputdialog.h>' "$vista"; then
  sed -i 's|^#include <qinputdialog.h>$|#if QT_CONFIG(inputdialog)\n#include <qinputdialog.h>\n#endif|' "$vista"
fi
mkdir -p "$build"
start=$(date +%s)

# Features the tool does not use are off, to save build time and size.
# Qt 6.4.2 needs three settings from the very first configure:
#  - INPUT_opengl=no with opengl_dynamic/dynamicgl OFF, else qwindowswindow.cpp
#    fails to compile on QOpenGLStaticContext;
#  - directwrite3 OFF, else qwindows.dll fails to link;
#  - tabletevent OFF, because Debian's source has no wintab headers.
# Test stays on: the window tests use Qt Test. The ico image plugin stays on:
# every window reads its icon from logo_ico.ico. The file dialog stays on: saving and opening a
# configuration file uses it (Windows' own dialog, through the platform plugin).
# Parts of Gui, Widgets and Network no program of ours uses (they speak UDP, draw plain widgets
# and read no documents): about 150 of 1,100 build steps fewer. The ssl feature also drops the
# TLS plugins. Accessibility stays: screen readers need it.
unused_parts=(
  -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF
  -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_movie=OFF
  -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_systemtrayicon=OFF -DFEATURE_tuiotouch=OFF
  -DFEATURE_undocommand=OFF -DFEATURE_undostack=OFF -DFEATURE_undogroup=OFF -DFEATURE_undoview=OFF
  -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF -DFEATURE_mdiarea=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF
  -DFEATURE_keysequenceedit=OFF -DFEATURE_splashscreen=OFF -DFEATURE_toolbox=OFF
  -DFEATURE_commandlinkbutton=OFF -DFEATURE_columnview=OFF -DFEATURE_scroller=OFF
  -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_wizard=OFF
  -DFEATURE_errormessage=OFF -DFEATURE_inputdialog=OFF -DFEATURE_progressdialog=OFF
)
cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF \
  -DFEATURE_directwrite3=OFF -DFEATURE_direct2d=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF -DFEATURE_concurrent=OFF \
  -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_openssl=OFF -DFEATURE_libproxy=OFF \
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=ON \
  -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_brotli=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
  "${unused_parts[@]}"

cmake --build "$build" --parallel "$(nproc)"
cmake --install "$build"

end=$(date +%s)
echo "built $(date -u +%FT%TZ) in $((end - start)) s from $src" >"$stamp"
echo "Qt for Windows: built in $((end - start)) s into $prefix ($(du -sh "$prefix" | cut -f1))"
