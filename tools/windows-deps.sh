#!/usr/bin/env bash
# Cross-builds the game's libraries for 64-bit Windows from Debian's own
# source packages, once, into a cache outside the checkout, and prints the
# install prefix on its last line. The prefix is named after the source
# versions and this recipe, so it is reused until one of them changes.
#
# Sources come only from the Debian archive the machine already uses,
# through a private apt configuration (its own sources list with a deb-src
# entry, its own state and cache): the machine's own apt setup is untouched.
#
#   TOLVARO_WINDOWS_CACHE  the cache folder (default ~/.cache/tolvaro-windows)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${TOLVARO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvaro-windows}"
archive="http://deb.debian.org/debian"
suite="bookworm"
toolchain="$here/cmake/mingw-w64.cmake"
triple=x86_64-w64-mingw32
jobs="$(nproc)"

# Debian source package names, in build order within each chain below.
SOURCES=(zlib libpng1.6 freetype libogg libvorbis libjpeg-turbo libsamplerate libsdl2 googletest)

log() { echo "windows-deps: $*" >&2; }

# --- private apt configuration ----------------------------------------------
apt_dir="$cache/apt"
mkdir -p "$apt_dir"/{lists/partial,archives/partial,sources.list.d,apt.conf.d,preferences.d}
cat > "$apt_dir/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $suite main
EOF
cat > "$apt_dir/apt.conf" <<EOF
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir";
Dir::Cache::Archives "$apt_dir/archives";
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Parts "$apt_dir/apt.conf.d";
Dir::Etc::Preferences "$apt_dir/preferences";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
APT::Sandbox::User "root";
EOF
export APT_CONFIG="$apt_dir/apt.conf"

if ! apt-get update -qq >/dev/null 2>"$apt_dir/update.err"; then
  if compgen -G "$apt_dir/lists/*Sources*" >/dev/null; then
    log "apt-get update failed, using the source index fetched before:"
    cat "$apt_dir/update.err" >&2
  else
    cat "$apt_dir/update.err" >&2
    log "no source index: cannot fetch the sources"
    exit 1
  fi
fi

declare -A VERSION
for p in "${SOURCES[@]}"; do
  v="$(apt-cache showsrc --only-source "$p" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1)"
  [ -n "$v" ] || { log "source package $p not found in $archive $suite"; exit 1; }
  VERSION[$p]="$v"
done

# The prefix's name: the versions, this recipe, the toolchain and the compiler.
key="$( {
  for p in "${SOURCES[@]}"; do echo "$p=${VERSION[$p]}"; done
  cat "$0" "$toolchain"
  "$triple-gcc-posix" --version | head -1
} | sha256sum | cut -c1-16)"
prefix="$cache/prefix-$key"

if [ -f "$prefix/.complete" ]; then
  log "reusing $prefix"
  echo "$prefix"
  exit 0
fi

log "building into $prefix"
for p in "${SOURCES[@]}"; do log "  $p ${VERSION[$p]}"; done
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$work/build" "$work/logs" "$prefix" "$cache/sources"

# --- sources -------------------------------------------------------------------
declare -A SRCDIR
for p in "${SOURCES[@]}"; do
  v="${VERSION[$p]}"
  dl="$cache/sources/${p}_${v}"
  if [ ! -f "$dl/.complete" ]; then
    rm -rf "$dl"
    mkdir -p "$dl"
    # apt checks every file against the signed index.
    (cd "$dl" && apt-get source -qq --download-only "$p=$v" >/dev/null)
    touch "$dl/.complete"
  fi
  dsc="$(ls "$dl"/*.dsc)"
  SRCDIR[$p]="$work/src/$p"
  dpkg-source -x "$dsc" "${SRCDIR[$p]}" >"$work/logs/$p.unpack" 2>&1 \
    || { cat "$work/logs/$p.unpack" >&2; exit 1; }
done

# --- builds --------------------------------------------------------------------
export TOLVARO_WINDOWS_PREFIX="$prefix"
cmake_build() {  # name, cmake options...
  local p="$1"; shift
  local b="$work/build/$p"
  {
    cmake -S "${SRCDIR[$p]}" -B "$b" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTOLVARO_WINDOWS_PREFIX="$prefix" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_PREFIX_PATH="$prefix" "$@" &&
      cmake --build "$b" -j "$jobs" &&
      cmake --install "$b"
  } >"$work/logs/$p.log" 2>&1 || { tail -40 "$work/logs/$p.log" >&2; log "$p failed (log: $work/logs/$p.log)"; return 1; }
  log "  built $p"
}

# The CMake builds of libogg and libvorbis hand MinGW's linker .def files that
# it cannot read or that name another DLL; their configure scripts build the
# DLLs fine.
autotools_build() {  # name, configure options...
  local p="$1"; shift
  local b="$work/build/$p"
  mkdir -p "$b"
  {
    cd "$b" &&
      PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" \
        CC="$triple-gcc-posix" CFLAGS="-O2" "${SRCDIR[$p]}/configure" --host="$triple" \
        --prefix="$prefix" --enable-shared --disable-static "$@" &&
      make -j "$jobs" &&
      make install
  } >"$work/logs/$p.log" 2>&1 || { tail -40 "$work/logs/$p.log" >&2; log "$p failed (log: $work/logs/$p.log)"; return 1; }
  log "  built $p"
}

chain_images() {
  # Debian's zlib tarball leaves out win32/, whose resource script only
  # carries the DLL's version information; a bare version block stands in.
  mkdir -p "${SRCDIR[zlib]}/win32" &&
  printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nPRODUCTVERSION 1,2,13,0\nBEGIN\nEND\n' \
    >"${SRCDIR[zlib]}/win32/zlib1.rc" &&
  cmake_build zlib -DBUILD_SHARED_LIBS=ON &&
    cmake_build libpng1.6 -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
      -DZLIB_ROOT="$prefix" &&
    cmake_build freetype -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
      -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
chain_sound() {
  autotools_build libogg &&
    autotools_build libvorbis --disable-docs --disable-examples --disable-oggtest &&
    cmake_build libsamplerate -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_SndFile=ON -DCMAKE_DISABLE_FIND_PACKAGE_ALSA=ON
}
chain_jpeg() {
  cmake_build libjpeg-turbo -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF
}
chain_sdl() {
  cmake_build libsdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF
}
chain_gtest() {
  cmake_build googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

pids=()
for chain in chain_images chain_sound chain_jpeg chain_sdl chain_gtest; do
  "$chain" & pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || { log "a library failed to build"; exit 1; }

touch "$prefix/.complete"
rm -rf "$work"
# Older prefixes are of other versions or recipes; work folders of builds
# that failed are of no more use either.
for old in "$cache"/prefix-* "$cache"/work-*; do
  [ "$old" = "$prefix" ] || rm -rf "$old"
done
echo "$prefix"
