#!/usr/bin/env bash
# Installs the Debian package in a fresh Debian 12 root and runs the installed
# tools there: `apt install ./PACKAGE.deb` must bring in every dependency, and
# kelvane-report and emfrender must run on the installed sample disk and picture.
#   bash scripts/check-package-debian12.sh [PACKAGE.deb]
# Without an argument it makes the package with scripts/package.sh. The base root
# is made once with debootstrap (in $BUILD_DIR/debian12-base) from the mirror of
# this machine's apt sources; every check runs in a fresh copy of it. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath -m "${BUILD_DIR:-build}")
if [ $# -ge 1 ]; then
  deb=$(realpath "$1")
else
  deb=$(bash scripts/package.sh | sed -n 1p)
fi
[ "$(id -u)" -eq 0 ] || { echo "check-package-debian12.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap

base=$build_dir/debian12-base
if [ ! -x "$base/usr/bin/apt-get" ]; then
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list)
  rm -rf "$base"
  echo "making a Debian 12 root in $base from $mirror" >&2
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$build_dir/debootstrap.log" 2>&1 ||
    { tail -20 "$build_dir/debootstrap.log" >&2; exit 1; }
fi

root=$build_dir/debian12-check
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  umount "$root/tmp/.X11-unix" 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
cleanup
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./tmp/$(basename "$deb")" >"$build_dir/debian12-apt.log" 2>&1 <<<"" ||
  { tail -30 "$build_dir/debian12-apt.log" >&2; exit 1; }
cd_tmp() { in_root sh -c "cd /tmp && $*"; }
echo "== installed in a fresh Debian 12: $(basename "$deb")"
in_root kelvane-report --version
in_root winplat-info | sed -n '1,3p'
in_root kelvane-report 2>/dev/null | head -4
rows=$(in_root kelvane-report 2>/dev/null | wc -l)
[ "$rows" -gt 1 ] || { echo "kelvane-report listed nothing" >&2; exit 1; }
cd_tmp emfrender /usr/share/winplat-programs/pellum.emf /tmp/pellum.png --rotate 45
size=$(od -An -tu1 -j16 -N8 "$root/tmp/pellum.png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
echo "emfrender drew /usr/share/winplat-programs/pellum.emf turned by 45 degrees: $size pixels"
in_root ldd /usr/lib/winplat-programs/libwinplat-sdl.so | grep 'not found' && { echo "the SDL module misses libraries" >&2; exit 1; }

# The programs as their desktop entries start them (Exec=, in the folder of Path=
# for the viewers), on the installed SDL module, drawing on a private X server of
# this machine's.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
  display=:$((70 + RANDOM % 100))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  for viewer in kelvane brannic ostrel; do
    entry=$root/usr/share/applications/$viewer.desktop
    exe=$(sed -n 's/^Exec=//p' "$entry")
    folder=$(sed -n 's/^Path=//p' "$entry")
    folder=${folder:-/}
    in_root env DISPLAY="$display" sh -c "cd '$folder' && exec $exe" >"$build_dir/debian12-$viewer.log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 50); do
      window=$(DISPLAY=$display xdotool search --onlyvisible --name "^${viewer^}" 2>/dev/null | head -1) && [ -n "$window" ] && break
      sleep 0.2
    done
    sleep 1
    [ -n "$window" ] && DISPLAY=$display import -window root "$build_dir/debian12-$viewer.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "$window" ] || { cat "$build_dir/debian12-$viewer.log" >&2; echo "$viewer opened no window" >&2; exit 1; }
    echo "$viewer opened its window from its desktop entry: $build_dir/debian12-$viewer.png"
  done
fi
echo "Size: $(stat -c %s "$deb") bytes, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "Debian 12 check passed"
