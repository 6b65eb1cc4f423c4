#!/usr/bin/env bash
# The system installed as a user installs it: cmake --install into a new
# prefix; then, with none of VYRHOME, RUX_LD_LIBRARY_PATH and
# LD_LIBRARY_PATH set and from a directory of its own, the installed editor
# runs the demonstrations, opens a circuit with a plug-in folder's unit and
# a package, turns a circuit into C and builds it with the generated
# makefile, and an example program builds with pkg-config alone.
#
# Usage: install_test.sh BUILD SOURCE VERSION BINDIR LIBDIR DATADIR
#   BUILD    the build directory to install from
#   SOURCE   the source directory (demonstrations, examples)
#   VERSION  the version the library and librux.pc must carry
#   BINDIR, LIBDIR, DATADIR  the install directories under the prefix
set -uo pipefail
[ $# -eq 6 ] || { echo "usage: install_test.sh BUILD SOURCE VERSION BINDIR LIBDIR DATADIR" >&2; exit 2; }
build=$1 source=$2 version=$3
work=$(mktemp -d)
prefix=$work/prefix
bin=$prefix/$4 lib=$prefix/$5 home=$prefix/$6/vyr
xvfb_pid=
finish() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAILED: cmake --install" >&2
  exit 1
fi
unset VYRHOME RUX_LD_LIBRARY_PATH LD_LIBRARY_PATH
# Manual pages and examples where the folders' package paths find them:
# the compiled-in folders' under the installation directory, the plug-ins'
# beside the package directory.
for file in "$home/man/cat3/for_op.3" "$home/man/html3/for_op.html" "$home/man/examples/for_op.RUX" \
            "$lib/man/cat3/split_op.3" "$lib/man/html3/split_op.html"; do
  [ -f "$file" ] || fail "not installed: $file"
done
mkdir "$work/user"
cd "$work/user" || exit 1
export HOME=$work/user

# The library under its versioned soname, naming no library beyond the C and
# C++ runtimes (and, in an instrumented build, the sanitizers').
major=${version%%.*}
dynamic=$(readelf -d "$lib/librux.so.$major" 2>&1)
grep -q "Library soname: \[librux.so.$major\]" <<<"$dynamic" ||
  fail "librux.so.$major has not the soname librux.so.$major: $dynamic"
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" |
         grep -vE '^(libc|libm|libstdc\+\+|libgcc_s|libasan|libubsan|ld-linux[^.]*)\.so')
[ -z "$needed" ] || fail "librux names libraries beyond the runtimes: $needed"
[ "$(readlink "$lib/librux.so")" = "librux.so.$major" ] || fail "librux.so is no link to librux.so.$major"

export PKG_CONFIG_PATH=$lib/pkgconfig
[ "$(pkg-config --modversion librux 2>&1)" = "$version" ] ||
  fail "pkg-config --modversion librux: $(pkg-config --modversion librux 2>&1)"

# An example program built with the pkg-config line alone prints what the
# build's own copy prints.
if ${CC:-cc} -o units_demo "$source/examples/units_demo.c" $(pkg-config --cflags --libs librux) \
    >cc.log 2>&1; then
  LD_LIBRARY_PATH=$lib ./units_demo >units_demo.out 2>units_demo.err ||
    fail "the example program failed: $(cat units_demo.err)"
  "$build/examples/units_demo" >units_demo.expected 2>/dev/null
  diff -u units_demo.expected units_demo.out >&2 || fail "the example program prints other than the build's"
else
  fail "the example program did not build with pkg-config: $(cat cc.log)"
fi

# The editor needs a display even in batch runs.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
read -r number <"$work/display" || { echo "FAILED: no Xvfb server" >&2; exit 1; }
export DISPLAY=":$number"

# The demonstrations print their expected output, as from the build tree;
# the folder's unit and the package come from the installed package
# directory.
bash "$source/tools/demos.sh" "$bin/vyr" "$source/examples/circuits" som pi >demos.out 2>&1 ||
  fail "the demonstrations: $(cat demos.out)"
bash "$source/tools/demos.sh" "$bin/vyr" "$source/tests/data/installed" >parts.out 2>&1 ||
  fail "the folder's unit and the package: $(cat parts.out)"

# A circuit turned into C against the installed home, and built with the
# generated makefile: it prints what the circuit prints.
mkdir gensrc
(cd gensrc && "$bin/vyr" -gensrc pi -i "$source/examples/circuits/pi.RUX" >gensrc.log 2>&1) ||
  fail "vyr -gensrc: $(cat gensrc/gensrc.log)"
grep -qxF "  RUX    = $home/o.\$(ARCH)" gensrc/pi.mak ||
  fail "the generated makefile does not build against $home: $(grep 'RUX  ' gensrc/pi.mak)"
if (cd gensrc && make -f pi.mak >make.log 2>&1); then
  (cd gensrc && ./pi >pi.out 2>pi.err) || fail "the generated program failed: $(cat gensrc/pi.err)"
  diff -u "$source/examples/circuits/pi.expected" gensrc/pi.out >&2 ||
    fail "the generated program prints other than the circuit"
else
  fail "the generated makefile did not build: $(tail -n 20 gensrc/make.log)"
fi

# Where the 3D folder is installed, a circuit of its units turned into C
# the same way builds with the installed folder object and prints what the
# circuit prints, its off-screen picture included (without the leak
# checker, as the other 3D runs, for the software GL driver's records).
if [ -f "$lib/vyr/vyr_vtk.so" ]; then
  mkdir gensrc3d
  if (cd gensrc3d && ASAN_OPTIONS=detect_leaks=0 "$bin/vyr" -gensrc scene -i "$source/man/examples/vtk/Render.RUX" >gensrc.log 2>&1 &&
      make -f scene.mak >make.log 2>&1); then
    (cd gensrc3d && ASAN_OPTIONS=detect_leaks=0 ./scene >scene.out 2>scene.err) ||
      fail "the generated 3D program failed: $(cat gensrc3d/scene.err)"
    diff -u "$source/man/examples/vtk/Render.expected" gensrc3d/scene.out >&2 ||
      fail "the generated 3D program prints other than the circuit"
  else
    fail "the 3D circuit did not build: $(tail -n 20 gensrc3d/gensrc.log gensrc3d/make.log 2>/dev/null)"
  fi
fi

[ "$failed" -eq 0 ] && echo "the installed system works without settings"
exit "$failed"
