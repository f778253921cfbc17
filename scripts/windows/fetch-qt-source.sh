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

existing=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
if [ -n "$existing" ] && [ -f "$existing/CMakeLists.txt" ]; then
  echo "$existing"
  exit 0
fi

# The deb-src entries follow the machine's own Debian entries: the same mirror (whatever host this
# machine reaches Debian through) and the same suites. apt itself reads the machine's sources, in
# either format, and lists them; only Debian's own suites are taken: those whose release file says
# Origin Debian, or, before the machine's lists were ever fetched, those named after its release.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' |
  awk -v codename="$codename" '
    $1 == "deb" && $4 == "main" && ($5 == "Debian" || ($5 == "" && codename != "" &&
      ($3 == codename || index($3, codename "-") == 1))) {
      print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " $2 " " $3 " main"
    }' | sort -u >"$work/apt/sources.list"
if [ ! -s "$work/apt/sources.list" ]; then
  echo "fetch-qt-source: the machine's apt sources name no Debian suite with main" \
    "(see apt-get indextargets); cannot fetch Debian's qt6-base source" >&2
  exit 1
fi
echo "Debian source entries taken from the machine's apt sources:" >&2
sed 's/^/  /' "$work/apt/sources.list" >&2

apt_private=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache::Archives=$work/apt"
  -o "APT::Sandbox::User=root"
)

apt-get "${apt_private[@]}" update -qq >&2
# Debian's Qt source must match the host tools (qt6-base-dev-tools) in version.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
# No other version is taken in its place: Qt built from it would not match the host tools.
if ! (cd "$work/src" && apt-get "${apt_private[@]}" source --download-only "qt6-base=$host_version" >&2); then
  echo "fetch-qt-source: Debian's qt6-base source $host_version (the version of the installed" \
    "qt6-base-dev-tools) is not on the mirror; upgrade qt6-base-dev-tools and try again" >&2
  exit 1
fi
(cd "$work/src" && dpkg-source --no-check -x ./qt6-base_*.dsc >&2)
src=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
echo "$src"
