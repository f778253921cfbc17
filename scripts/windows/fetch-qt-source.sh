#!/usr/bin/env bash
# Fetches Debian's qt6-base source package into a folder and unpacks it.
#   fetch-qt-source.sh <work-folder>
# Prints the unpacked source folder on its last line.
#
# apt needs a deb-src entry to find source packages. The machine's own
# sources are never changed: a private sources list and private package
# lists live inside the work folder and are passed to apt with -o options.
set -euo pipefail
work="$1"
mkdir -p "$work/apt/lists/partial" "$work/src"
work="$(cd "$work" && pwd)"

# The deb-src entry mirrors the machine's own Debian suites.
cat >"$work/apt/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF

apt_private=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache::Archives=$work/apt"
  -o "APT::Sandbox::User=root"
)

existing=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
if [ -n "$existing" ] && [ -f "$existing/CMakeLists.txt" ]; then
  echo "$existing"
  exit 0
fi

apt-get "${apt_private[@]}" update -qq >&2
# Debian's Qt source must match the host tools (qt6-base-dev-tools) in version.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
(cd "$work/src" && apt-get "${apt_private[@]}" source --download-only "qt6-base=$host_version" >&2 ||
  apt-get "${apt_private[@]}" source --download-only qt6-base >&2)
(cd "$work/src" && dpkg-source --no-check -x ./qt6-base_*.dsc >&2)
src=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
echo "$src"
