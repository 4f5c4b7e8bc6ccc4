#!/usr/bin/env bash
# The Windows build: installs the MinGW-w64 cross compiler and Wine, cross-
# builds the libraries once (tools/windows-deps.sh), and builds tolvaro.exe
# and the test programs into build-windows/.
#
#   windows.sh             builds
#   windows.sh test        builds, then runs the tests under Wine, headless
#   windows.sh folder DIR  builds the game and makes DIR a folder to copy to a
#                          Windows PC: tolvaro.exe, its DLLs, icon32.ico and
#                          the generated sample data
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:-build}"
build="${TOLVARO_WINDOWS_BUILD:-$here/build-windows}"
triple=x86_64-w64-mingw32

bash "$here/tools/install-deps.sh" windows
prefix="$(bash "$here/tools/windows-deps.sh" | tail -1)"

# Libraries of other versions: the build starts again from a fresh cache.
fresh=()
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/libraries" 2>/dev/null)" != "$prefix" ]; then
  fresh=(--fresh)
fi
# Every warning stops the cross build: code that only Linux accepts shows here.
cmake "${fresh[@]}" -S "$here" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DTOLVARO_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS=-Werror >/dev/null
echo "$prefix" >"$build/libraries"

# The DLLs a program needs, found among the cross-built libraries and the
# compiler's runtime; the system's own are left to Windows.
dll_dirs=("$prefix/bin" "/usr/lib/gcc/$triple/$("$triple-gcc-posix" -dumpversion)" "/usr/$triple/lib")
dlls_of() {
  local todo=("$@") seen=" " f name d
  while [ ${#todo[@]} -gt 0 ]; do
    f="${todo[0]}"; todo=("${todo[@]:1}")
    for name in $("$triple-objdump" -p "$f" | awk '/DLL Name:/ {print $3}'); do
      case "$seen" in *" ${name,,} "*) continue ;; esac
      seen+="${name,,} "
      for d in "${dll_dirs[@]}"; do
        if [ -f "$d/$name" ]; then echo "$d/$name"; todo+=("$d/$name"); break; fi
      done
    done
  done
}

# A Wine of this build's own (one prefix a use, so that runs side by side
# keep to their own Wine server), headless: SDL's offscreen video and dummy
# audio. Programs started later find the server and its services running.
wine_env() {
  export WINEPREFIX="$build/wine-$1" WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
  local paths=() d
  for d in "${dll_dirs[@]}"; do paths+=("Z:${d//\//\\}"); done
  WINEPATH="$(IFS=';'; echo "${paths[*]}")"
  export WINEPATH
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  wineserver -p </dev/null >/dev/null 2>&1 || true
  trap 'wineserver -k 2>/dev/null || true' EXIT
  if [ ! -f "$WINEPREFIX/system.reg" ]; then wineboot -i </dev/null >/dev/null 2>&1 || true; fi
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

case "$what" in
  build)
    cmake --build "$build"
    ;;
  test)
    cmake --build "$build"
    wine_env tests
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
  folder)
    out="${2:?windows.sh folder DIR}"
    cmake --build "$build" --target tolvaro tolvaro-sampledata
    wine_env tools
    mkdir -p "$out"
    out="$(cd "$out" && pwd)"
    cp "$build/tolvaro.exe" "$out/"
    dlls_of "$build/tolvaro.exe" | while read -r dll; do cp "$dll" "$out/"; done
    rm -rf "$out/data" "$out/icon32.ico"
    (cd "$build" && wine tolvaro-sampledata.exe "Z:${out//\//\\}")
    [ -f "$out/icon32.ico" ] && [ -d "$out/data" ] || { echo "windows.sh: no sample data in $out" >&2; exit 1; }
    echo "Windows folder: $out"
    ;;
  *)
    echo "usage: windows.sh [build | test | folder DIR]" >&2
    exit 2
    ;;
esac
