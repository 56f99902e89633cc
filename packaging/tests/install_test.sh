#!/usr/bin/env bash
# The installed tree as a user gets it: `cmake --install` into a temporary prefix,
# then, from a folder outside the build, the installed kelvane-report on the
# installed sample disk and the installed emfrender on the installed picture, the
# desktop entries through desktop-file-validate and the manual pages through man
# with groff's warnings on.
#   install_test.sh BUILD_DIR INSTALL_NAME
set -euo pipefail
build=$1
name=$2
for tool in desktop-file-validate man groff; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing" >&2; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }

# A user with no settings and no drives of their own: C: is the sample disk.
mkdir -p "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
run() { env -u WINEPREFIX -u XDG_CONFIG_HOME -u WINPLAT_BACKEND HOME="$work/home" WINPLAT_HOME="$work/home/winplat" "$@"; }

for file in bin/kelvane bin/ostrel bin/brannic bin/kelvane-report bin/kelvane-index bin/emfrender bin/winplat-info \
            "lib/$name/libwinplat-sdl.so" "share/$name/pellum.emf" "share/$name/sample-disk/AUTOEXEC.BAT"; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done

# The fallback drive is the installed sample disk, not the build's.
drive=$(run "$prefix/bin/winplat-info" | sed -n 's/^  C:  fixed *//p')
[ "$drive" -ef "$prefix/share/$name/sample-disk" ] || fail "C: is '$drive', not the installed sample disk"

# The installed report reads the same inventory as the built one on the build's disk.
run "$prefix/bin/kelvane-report" --refs >"$work/installed.txt" 2>/dev/null || fail "installed kelvane-report failed"
run "$build/tools/kelvane-report/kelvane-report" --refs "C=$build/sample-disk" >"$work/built.txt" 2>/dev/null
grep -q 'C:\\WINDOWS\\' "$work/installed.txt" || fail "the installed report lists nothing of C:\\WINDOWS"
diff -u "$work/built.txt" "$work/installed.txt" >&2 || fail "installed and built reports differ"

# The installed index stores as many files of the sample disk as the report lists.
run "$prefix/bin/kelvane-index" add "$work/index.sqlite" "$build/sample-disk" 2>/dev/null || fail "installed kelvane-index add failed"
indexed=$(run "$prefix/bin/kelvane-index" query "$work/index.sqlite" sources | awk -F'\t' 'NR == 2 {print $2, $3}')
listed=$(run "$build/tools/kelvane-report/kelvane-report" "C=$build/sample-disk" 2>/dev/null | tail -n +2 | wc -l)
[ "$indexed" = "ok $listed" ] || fail "the installed index holds '$indexed' of the sample disk, not 'ok $listed'"

# The installed picture, 120 x 80 mm, drawn at 96 dpi: 454 x 302 pixels and the
# inclusive frame's last row and column.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
run "$prefix/bin/emfrender" "$prefix/share/$name/pellum.emf" picture.png || fail "installed emfrender failed"
[ "$(png_size picture.png 2>/dev/null)" = 455x303 ] || fail "the picture is $(png_size picture.png), not 455x303"

version=$("$prefix/bin/emfrender" --version)
for tool in kelvane-report kelvane-index emfrender winplat-info; do
  [ "$("$prefix/bin/$tool" --version)" = "$tool ${version#emfrender }" ] || fail "$tool --version"
  "$prefix/bin/$tool" --help | head -1 | grep -q "^usage: $tool" || fail "$tool --help has no usage line"
  page=$prefix/share/man/man1/$tool.1
  out=$(MANWIDTH=80 MANROFFOPT=-ww man -l "$page" 2>"$work/man.err") || fail "man -l $tool.1"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man -l $tool.1 warns"; }
  groff -ww -man -Tutf8 -z "$page" 2>&1 | grep . >&2 && fail "groff warns on $tool.1"
  grep -q "winplat-programs ${version#emfrender }" <<<"$out" || fail "$tool.1 is not of version ${version#emfrender }"
done

for program in kelvane ostrel brannic; do
  entry=$prefix/share/applications/$program.desktop
  desktop-file-validate "$entry" >&2 || fail "$program.desktop does not validate"
  exe=$(sed -n 's/^Exec=//p' "$entry")
  if [ "$program" = kelvane ]; then
    [ "$exe" = "$prefix/bin/$program" ] || fail "$program.desktop starts '$exe'"
  else
    # The viewers open the file a file manager hands them, of the metafile types.
    [ "$exe" = "$prefix/bin/$program %f" ] || fail "$program.desktop starts '$exe'"
    [ "$(sed -n 's/^MimeType=//p' "$entry")" = "image/emf;image/wmf;image/x-emf;image/x-wmf;" ] ||
      fail "$program.desktop declares '$(sed -n 's/^MimeType=//p' "$entry")'"
  fi
  for size in 16 32 48 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$program.png
    [ "$(png_size "$icon" 2>/dev/null)" = "${size}x$size" ] || fail "$program's $size pixel icon"
  done
done
for viewer in ostrel brannic; do
  folder=$(sed -n 's/^Path=//p' "$prefix/share/applications/$viewer.desktop")
  [ -f "$folder/pellum.emf" ] || fail "$viewer.desktop starts in '$folder', which has no pellum.emf"
done

# The thumbnailer: its Exec line run as a file manager expands it (%i the file,
# %o where the thumbnail goes, with no extension of its own, %s its size), on the
# installed picture and on a Windows metafile: a PNG square of that size.
thumbnailer=$prefix/share/thumbnailers/emfrender.thumbnailer
[ -f "$thumbnailer" ] || fail "emfrender.thumbnailer is not installed"
[ "$(sed -n 's/^TryExec=//p' "$thumbnailer")" = "$prefix/bin/emfrender" ] || fail "the thumbnailer tries another program"
[ "$(sed -n 's/^MimeType=//p' "$thumbnailer")" = "image/emf;image/wmf;image/x-emf;image/x-wmf;" ] ||
  fail "the thumbnailer declares '$(sed -n 's/^MimeType=//p' "$thumbnailer")'"
mkdir -p "$work/clipart"
"$build/platform/wmf_fuzz_seeds" "$work/clipart" --placeable
for input in "$prefix/share/$name/pellum.emf" "$work/clipart/figures.wmf"; do
  read -ra words <<<"$(sed -n 's/^Exec=//p' "$thumbnailer")"
  command=()
  for word in "${words[@]}"; do
    word=${word//%i/$input}
    word=${word//%o/$work/thumbnail}
    command+=("${word//%s/128}")
  done
  rm -f "$work/thumbnail"
  run "${command[@]}" || fail "the thumbnailer failed on $input"
  [ "$(head -c 8 "$work/thumbnail" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "the thumbnail of $input is no PNG"
  [ "$(png_size "$work/thumbnail" 2>/dev/null)" = 128x128 ] || fail "the thumbnail of $input is $(png_size "$work/thumbnail")"
done

[ "$failures" -eq 0 ] || exit 1
echo "installed tree: all checks passed"
