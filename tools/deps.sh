#!/usr/bin/env bash
# Installs the Debian packages that a job needs, when any is missing.
# Usage: deps.sh run|test|bench [log file]. The package manager's own output
# goes to the log file (default: build/logs/deps.log).
set -euo pipefail
cd "$(dirname "$0")/.."

job=${1:-test}
log=${2:-build/logs/deps.log}
mkdir -p "$(dirname "$log")"

# building librux and the examples
packages=(cmake g++ gcc make pkg-config gzip libx11-dev libgl-dev libtirpc-dev rpcsvc-proto
          libjpeg-dev                               # JPEG images of the file package
          libglu1-mesa-dev libpng-dev               # what generated programs link (vyr -gensrc)
          tcl8.6-dev tk8.6-dev)                     # the Tcl/Tk unit's folder (foldersrc/tcl)
case "$job" in
  run)
    packages+=(
      xvfb xfonts-base                           # the editor's batch run on its own server
    ) ;;
  test)
    packages+=(
      googletest libgtest-dev libgmock-dev       # the test programs
      libeigen3-dev                              # reference results of the numerics tests
      xvfb xfonts-base xfonts-75dpi libgl1-mesa-dri # X tests: own server, fonts, software GL
      x11-utils                                  # xwininfo, xprop: placement and titles
      libxtst-dev                                # keys and pointer driven in the X tests
      xdotool                                    # the pointer dragged from another process
      ghostscript                                # renders the PostScript the tests write
      libxpm4                                    # window icons
      locales-all                                # a decimal-comma locale for the number tests
      clang libclang-rt-14-dev                   # fuzz targets
      rpcbind                                    # port mapper of the remote-unit tests
      libvtk9-dev                                # the 3D folder (vtksrc), skipped without it
    ) ;;
  bench)
    packages+=(
      libbenchmark-dev                           # the benchmark programs
      xvfb libxtst-dev                           # idle event waits under a private server
      libeigen3-dev                              # the numerics' reference side
      liblua5.4-dev                              # the expression interpreter's reference side
      libqhull-dev                               # the Voronoi search's reference side
      rpcbind                                    # port mapper of the remote-unit benchmark
      libvtk9-dev                                # a render unit's frames beside plain VTK
    ) ;;
  *) echo "usage: tools/deps.sh run|test|bench [log file]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "   all ${#packages[@]} packages present"
  exit 0
fi

echo "   installing: ${missing[*]} (output in $log)"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ! { "${sudo[@]}" apt-get update -qq &&
       "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; } \
     >>"$log" 2>&1; then
  echo "   installing packages failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
