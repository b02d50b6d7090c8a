#!/usr/bin/env bash
# Builds the libraries the game links (SDL2, GLEW, zlib, libpng, giflib), and GoogleTest for the
# unit tests, for 64-bit Windows with
# mingw-w64, from Debian's own source packages of the versions the Linux build links, as static
# libraries into PREFIX/include and PREFIX/lib (SDL2 also leaves its CMake package there). Nothing
# is downloaded but Debian's source packages.
#
#   tools/windows/third_party.sh WORK_DIR PREFIX
#
# WORK_DIR holds the unpacked sources (apt-get source, which needs a deb-src entry: tools/deps.sh
# --windows adds one). A library already in PREFIX is not built again. SKELL_JOBS sets the
# parallel jobs of the SDL2 build (2 unless set).
set -euo pipefail
work=${1:?usage: third_party.sh WORK_DIR PREFIX}
prefix=${2:?usage: third_party.sh WORK_DIR PREFIX}
jobs=${SKELL_JOBS:-2}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work" "$prefix/include" "$prefix/lib"
work=$(cd "$work" && pwd)
prefix=$(cd "$prefix" && pwd)
triple=x86_64-w64-mingw32
cc=$triple-gcc-posix
flags=(-O2 -w)

# The unpacked source folder of a Debian source package, fetched and unpacked once.
source_folder() {  # source_folder <source package> <folder glob>
  local package=$1 pattern=$2 found
  found=$(find "$work" -maxdepth 1 -type d -name "$pattern" | head -n 1)
  if [[ -z "$found" ]]; then
    (cd "$work" && apt-get source -qq "$package" >/dev/null 2>&1) || {
      echo "third_party.sh: 'apt-get source $package' failed (is a deb-src entry configured? tools/deps.sh --windows adds one)" >&2
      exit 1
    }
    found=$(find "$work" -maxdepth 1 -type d -name "$pattern" | head -n 1)
  fi
  echo "$found"
}

# Compiles C files into one static library.
build_library() {  # build_library <name> <source folder> <extra flags, ending with --> <files...>
  local name=$1 folder=$2; shift 2
  local extra=() objects=() file object
  while [[ "$1" != -- ]]; do extra+=("$1"); shift; done
  shift
  mkdir -p "$work/objects/$name"
  for file in "$@"; do
    object="$work/objects/$name/$(basename "${file%.*}").o"
    $cc "${flags[@]}" "${extra[@]}" -I"$folder" -I"$folder/include" -I"$prefix/include" -c "$folder/$file" -o "$object"
    objects+=("$object")
  done
  rm -f "$prefix/lib/lib$name.a"
  $triple-gcc-ar-posix rcs "$prefix/lib/lib$name.a" "${objects[@]}"
}

if [[ ! -f "$prefix/lib/libz.a" ]]; then
  zlib=$(source_folder zlib 'zlib-*')
  build_library z "$zlib" -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
fi

if [[ ! -f "$prefix/lib/libpng.a" ]]; then
  png=$(source_folder libpng1.6 'libpng1.6-*')
  cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
  build_library png "$png" -- png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c \
    pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"
fi

if [[ ! -f "$prefix/lib/libgif.a" ]]; then
  gif=$(source_folder giflib 'giflib-*')
  build_library gif "$gif" -- dgif_lib.c egif_lib.c gif_err.c gif_font.c gif_hash.c gifalloc.c \
    openbsd-reallocarray.c quantize.c
  cp "$gif/gif_lib.h" "$prefix/include/"
fi

# GLEW as a static library: its headers say so through GLEW_STATIC, which the game's build defines.
if [[ ! -f "$prefix/lib/libglew32.a" ]]; then
  glew=$(source_folder glew 'glew-*')
  build_library glew32 "$glew" -DGLEW_STATIC -DGLEW_NO_GLU -- src/glew.c
  mkdir -p "$prefix/include/GL"
  cp "$glew/include/GL/glew.h" "$glew/include/GL/wglew.h" "$prefix/include/GL/"
fi

# SDL2 with its own CMake build, static, without its tests; it installs its CMake package.
if [[ ! -f "$prefix/lib/libSDL2.a" ]]; then
  sdl=$(source_folder libsdl2 'libsdl2-*')
  cmake -S "$sdl" -B "$work/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_INSTALL_TESTS=OFF >/dev/null
  cmake --build "$work/sdl2-build" -j "$jobs"
  cmake --install "$work/sdl2-build" >/dev/null
fi

# GoogleTest for the unit tests run under Wine.
if [[ ! -f "$prefix/lib/libgtest_main.a" ]]; then
  googletest=$(source_folder googletest 'googletest-*')
  mkdir -p "$work/objects/gtest"
  for file in gtest-all gtest_main; do
    $triple-g++-posix -O2 -w -std=c++17 -I"$googletest/googletest/include" -I"$googletest/googletest" \
      -c "$googletest/googletest/src/$file.cc" -o "$work/objects/gtest/$file.o"
  done
  $triple-gcc-ar-posix rcs "$prefix/lib/libgtest.a" "$work/objects/gtest/gtest-all.o"
  $triple-gcc-ar-posix rcs "$prefix/lib/libgtest_main.a" "$work/objects/gtest/gtest_main.o"
  cp -r "$googletest/googletest/include/gtest" "$prefix/include/"
fi
