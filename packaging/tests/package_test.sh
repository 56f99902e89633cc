#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it from the build: its name and
# version, the files a user gets, the desktop entries pointing into /usr, and a
# Depends: line that dpkg-shlibdeps computed from the executables and the SDL module.
#   package_test.sh BUILD_DIR INSTALL_NAME
set -euo pipefail
build=$1
name=$2
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls "$work/out" >&2; echo "FAIL: cpack made no single .deb" >&2; exit 1; }
deb=${debs[0]}
version=$("$build/tools/winplat-info" --version)
version=${version#winplat-info }

[ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
[ "$(basename "$deb")" = "${name}_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"

# Each shared library the programs and the module link, as dpkg-shlibdeps names it,
# and libarchive, which the platform loads when an archive drive is used.
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libcairo2 libcups2 libfontconfig1 libfreetype6 libsdl2-2.0-0 libx11-6 libarchive13 libmspack0 \
  libsqlite3-0 libdeflate0; do
  grep -qxF "$package" <<<"$depended" || fail "Depends: lacks $package: $depends"
done

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/kelvane usr/bin/ostrel usr/bin/brannic usr/bin/kelvane-report usr/bin/kelvane-index usr/bin/emfrender \
            usr/bin/winplat-info "usr/lib/$name/libwinplat-sdl.so" "usr/share/$name/pellum.emf" \
            "usr/share/$name/sample-disk/WINDOWS" usr/share/man/man1/kelvane-report.1 usr/share/man/man1/kelvane-index.1 \
            usr/share/man/man1/emfrender.1 usr/share/man/man1/winplat-info.1 \
            usr/share/icons/hicolor/256x256/apps/kelvane.png usr/share/thumbnailers/emfrender.thumbnailer; do
  [ -e "$work/root/$file" ] || fail "the package has no $file"
done
entry=$work/root/usr/share/applications/kelvane.desktop
grep -qx "Exec=/usr/bin/kelvane" "$entry" || fail "kelvane.desktop: $(grep '^Exec=' "$entry")"
for program in ostrel brannic; do
  entry=$work/root/usr/share/applications/$program.desktop
  grep -qx "Exec=/usr/bin/$program %f" "$entry" || fail "$program.desktop: $(grep '^Exec=' "$entry")"
done
grep -qx "Exec=/usr/bin/emfrender --format png --size %sx%s %i %o" "$work/root/usr/share/thumbnailers/emfrender.thumbnailer" ||
  fail "emfrender.thumbnailer: $(grep '^Exec=' "$work/root/usr/share/thumbnailers/emfrender.thumbnailer")"
for viewer in ostrel brannic; do
  grep -qx "Path=/usr/share/$name" "$work/root/usr/share/applications/$viewer.desktop" || fail "$viewer.desktop has no Path=/usr/share/$name"
done
file "$work/root/usr/bin/kelvane-report" | grep -q 'not stripped' && fail "kelvane-report is not stripped"

[ "$failures" -eq 0 ] || exit 1
echo "Debian package: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
