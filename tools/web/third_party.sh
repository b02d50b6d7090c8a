#!/usr/bin/env bash
# Builds the C libraries the run-time's capture uses (zlib, libpng, giflib) for WebAssembly, from
# Debian's own source packages of the versions the native build links, into PREFIX/include and
# PREFIX/lib. Emscripten's own ports of them download from the internet; these do not.
#
#   tools/web/third_party.sh WORK_DIR PREFIX [--benchmark]
#
# --benchmark also builds Google Benchmark (libbenchmark.a, libbenchmark_main.a), for the
# benchmarks under Node.
#
# WORK_DIR holds the unpacked sources (apt-get source, which needs a deb-src entry: see
# tools/web/deps.sh). A library already in PREFIX is not built again.
set -euo pipefail
work=${1:?usage: third_party.sh WORK_DIR PREFIX [--benchmark]}
prefix=${2:?usage: third_party.sh WORK_DIR PREFIX [--benchmark]}
with_benchmark=0
[[ "${3:-}" == "--benchmark" ]] && with_benchmark=1
mkdir -p "$work" "$prefix/include" "$prefix/lib"
work=$(cd "$work" && pwd)
prefix=$(cd "$prefix" && pwd)

# The unpacked source folder of a Debian source package, fetched and unpacked once.
source_folder() {  # source_folder <source package> <folder glob>
  local package=$1 pattern=$2 found
  found=$(find "$work" -maxdepth 1 -type d -name "$pattern" | head -n 1)
  if [[ -z "$found" ]]; then
    (cd "$work" && apt-get source -qq "$package" >/dev/null 2>&1) || {
      echo "third_party.sh: 'apt-get source $package' failed (is a deb-src entry configured? tools/web/deps.sh adds one)" >&2
      exit 1
    }
    found=$(find "$work" -maxdepth 1 -type d -name "$pattern" | head -n 1)
  fi
  echo "$found"
}

# Compiles C files into one static library with the flags every object of the module needs
# (threads share the memory, so every object is built for shared memory).
build_library() {  # build_library <name> <source folder> <files...>
  local name=$1 folder=$2; shift 2
  local objects=() file object
  mkdir -p "$work/objects/$name"
  for file in "$@"; do
    object="$work/objects/$name/$(basename "${file%.*}").o"
    if [[ "$file" == *.cc ]]; then
      em++ -O2 -pthread -w -std=c++17 -DHAVE_STD_REGEX -DHAVE_STEADY_CLOCK -DBENCHMARK_STATIC_DEFINE \
        -I"$folder/include" -I"$folder/src" -c "$folder/$file" -o "$object"
    else
      emcc -O2 -pthread -w -I"$folder" -I"$prefix/include" -c "$folder/$file" -o "$object"
    fi
    objects+=("$object")
  done
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "${objects[@]}"
}

if [[ ! -f "$prefix/lib/libz.a" ]]; then
  zlib=$(source_folder zlib 'zlib-*')
  build_library z "$zlib" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
fi

if [[ ! -f "$prefix/lib/libpng.a" ]]; then
  png=$(source_folder libpng1.6 'libpng1.6-*')
  cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
  build_library png "$png" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c \
    pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"
fi

if [[ ! -f "$prefix/lib/libgif.a" ]]; then
  gif=$(source_folder giflib 'giflib-*')
  build_library gif "$gif" dgif_lib.c egif_lib.c gif_err.c gif_font.c gif_hash.c gifalloc.c openbsd-reallocarray.c \
    quantize.c
  cp "$gif/gif_lib.h" "$prefix/include/"
fi

if (( with_benchmark )) && [[ ! -f "$prefix/lib/libbenchmark.a" ]]; then
  benchmark=$(source_folder benchmark 'benchmark-*')
  sources=()
  for file in "$benchmark"/src/*.cc; do
    [[ "$(basename "$file")" == benchmark_main.cc ]] || sources+=("src/$(basename "$file")")
  done
  build_library benchmark "$benchmark" "${sources[@]}"
  build_library benchmark_main "$benchmark" src/benchmark_main.cc
  cp -r "$benchmark/include/benchmark" "$prefix/include/"
fi
