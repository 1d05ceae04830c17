#!/usr/bin/env bash
# Builds GhostPCL from Debian's bookworm "ghostscript" source package (which
# holds the PCL, PCL XL and PJL interpreters) with our patches, plus the
# resident PCL fonts, into a cache prefix outside the clone:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/pixmora/ghostpcl-<source version>-<hash>
# The hash covers everything the result depends on: this script, the patches,
# the font generator, the C compiler (CC, default cc: its path and the first
# line of its --version), and the versions of the Debian packages of the
# libraries GhostPCL links and of the fonts and font tools.
# The prefix holds lib/libgpcl6.a, lib/ghostpcl-libs.txt (the system libraries
# to link, in link order), the headers in include/ghostpcl/base, .../pcl/pl and
# .../obj (the generated ones), bin/gpcl6, fonts/ and share/plftable.c.
# CMake's configure step runs this script (cmake/GhostPCL.cmake) unless it is
# given a prefix. Logs go to stderr; the prefix is printed as the last line of
# stdout. A second run with a valid cache returns at once. The system's apt
# configuration is not touched: apt works from a private source list and lists
# folder in the cache.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache_root=${XDG_CACHE_HOME:-$home/.cache}/pixmora
apt_dir=$cache_root/apt
log() { echo "ghostpcl: $*" >&2; }

cc=${CC:-cc}
# apt-get source unpacks with dpkg-source (dpkg-dev); say so plainly instead
# of failing after the download (tools/install-deps.sh installs them all).
for tool in apt-get dpkg-source dpkg-buildflags patch make flock /usr/bin/python3 "$cc"; do
  command -v "$tool" >/dev/null || { log "$tool is missing: run tools/install-deps.sh first"; exit 1; }
done
cc_path=$(command -v "$cc")

# The Debian packages whose files go into the build: the -dev packages of the
# libraries in lib/ghostpcl-libs.txt (checked after the build), and the fonts
# and the tools they are made with.
key_packages=(
  libc6-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev liblcms2-dev
  libjbig2dec0-dev libfreetype-dev libopenjp2-7-dev libexpat1-dev
  fonts-urw-base35 python3-fonttools
)
installed=$(dpkg-query -W -f='${Status} ${Package} ${Version}\n' "${key_packages[@]}" 2>/dev/null |
  sed -n 's/^install ok installed //p' || true)
missing=()
for p in "${key_packages[@]}"; do
  [[ $'\n'$installed == *$'\n'"$p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || { log "missing Debian packages: ${missing[*]}: run tools/install-deps.sh first"; exit 1; }

mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# One build at a time per cache (several clones may build at once).
exec 9>"$cache_root/ghostpcl.lock"
flock 9
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
)

refresh_lists() {
  log "fetching the bookworm source index"
  apt-get "${apt_opts[@]}" -q update >&2
}

source_version() {
  apt-cache "${apt_opts[@]}" showsrc ghostscript 2>/dev/null |
    awk '/^Version:/ { print $2; exit }' || true
}

version=$(source_version)
if [ -z "$version" ]; then
  refresh_lists
  version=$(source_version)
fi
[ -n "$version" ] || { log "no ghostscript source package found"; exit 1; }

# The key: this script, the patches, the font generator, the compiler and the
# versions of the packages above.
key_inputs() {
  cat "$here/build.sh" "$here/make_fonts.py" "$here"/patches/*.patch
  echo "compiler $cc_path $("$cc_path" --version | head -n 1)"
  echo "$installed"
}
hash=$(key_inputs | sha256sum | cut -c1-12)
prefix=$cache_root/ghostpcl-${version//[~:+]/_}-$hash
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log "building GhostPCL $version into $prefix"
work=$(mktemp -d "$cache_root/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
if ! apt-get "${apt_opts[@]}" -q source "ghostscript=$version" >&2; then
  # The lists may name a version the mirror no longer holds.
  refresh_lists
  version=$(source_version)
  apt-get "${apt_opts[@]}" -q source "ghostscript=$version" >&2
fi
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'ghostscript-*' | head -n 1)
[ -n "$src" ] || { log "apt-get source left no ghostscript source folder"; exit 1; }
cd "$src"
for p in "$here"/patches/*.patch; do
  log "applying $(basename "$p")"
  patch -p1 --no-backup-if-mismatch <"$p" >&2
done

log "configuring"
# The distribution's hardening flags: stack protector, _FORTIFY_SOURCE, full
# RELRO (for the plain gpcl6; our programs link the library with their own).
hardening() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
CC="$cc_path" CFLAGS="$(hardening CFLAGS) $(hardening CPPFLAGS)" LDFLAGS="$(hardening LDFLAGS)" \
./configure --with-pcl=gpcl6 --without-x --disable-cups --without-tesseract \
  --with-system-libtiff --without-libidn --without-libpaper --disable-fontconfig \
  --disable-dbus --disable-gtk --without-ijs \
  >&2
log "building"
make -j "$(nproc)" libgpcl6 gpcl6 >&2

stage=$prefix.tmp
rm -rf "$stage"
mkdir -p "$stage/lib" "$stage/bin" "$stage/fonts" "$stage/share"
cp bin/gpcl6.a "$stage/lib/libgpcl6.a"
cp bin/gpcl6 "$stage/bin/gpcl6"
# The headers keep their folders; obj holds the generated ones.
for dir in base pcl/pl obj; do
  mkdir -p "$stage/include/ghostpcl/$dir"
  cp "$dir"/*.h "$stage/include/ghostpcl/$dir/"
done
# The system libraries gpcl6 itself links, in its link order.
tr ' \\' '\n\n' <obj/pclldt.tr | grep -E '^-l' | awk '!seen[$0]++' >"$stage/lib/ghostpcl-libs.txt"
# Each of them must come from a package of the key, or an update of it would
# not rebuild GhostPCL.
while read -r flag; do
  owner=""
  for file in "lib${flag#-l}.so" "lib${flag#-l}.a"; do
    found=$(realpath -s "$("$cc_path" -print-file-name="$file")")
    if [ -e "$found" ]; then
      owner=$(dpkg -S "$found" 2>/dev/null | cut -d: -f1 | head -n 1)
      break
    fi
  done
  if [[ ! " ${key_packages[*]} " == *" $owner "* ]]; then
    log "$flag (package: ${owner:-none found}) is not among the key packages of this script"
    exit 1
  fi
done <"$stage/lib/ghostpcl-libs.txt"
log "generating the resident fonts"
/usr/bin/python3 "$here/make_fonts.py" pcl/pl/plftable.c /usr/share/fonts/opentype/urw-base35 \
  "$stage/fonts"
# The font table the fonts were made for, for the tests that check them.
cp pcl/pl/plftable.c "$stage/share/plftable.c"
echo "$version" >"$stage/VERSION"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
log "done"
echo "$prefix"
