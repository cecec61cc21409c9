#!/usr/bin/env bash
# Installs the build into an empty prefix and runs the installed programs from a
# folder outside the build tree, as a user would after `cmake --install`.
# Usage: install-and-run.sh BUILD_DIR FIXTURES_PROGRAM WORK_DIR
set -euo pipefail
build=$1 fixtures=$2 work=$3

rm -rf "$work"
prefix=$work/prefix
mkdir -p "$work/run" "$work/config"
# A settings folder no other test writes.
export XDG_CONFIG_HOME=$work/config
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

fail() { echo "install test: $*" >&2; exit 1; }
expect_file() { [[ -f $prefix/$1 ]] || fail "$1 is not installed"; }

expect_file bin/leaforax
expect_file bin/leaforax-gui
expect_file share/leaforax/help/index.html
expect_file share/man/man1/leaforax.1
expect_file share/applications/leaforax-gui.desktop
expect_file share/icons/hicolor/scalable/apps/leaforax-gui.svg
plugin=$(find "$prefix" -name 'libleaforax-plugin.so' -print -quit)
[[ -n $plugin ]] || fail "the plug-in is not installed"

# Every page the index links to is installed beside it.
index=$prefix/share/leaforax/help/index.html
for page in $(grep -o 'href="[^"#]*' "$index" | sed 's/href="//' | grep -v '^[a-z]*:' | sort -u); do
  [[ -f $prefix/share/leaforax/help/$page ]] || fail "index.html links to $page, which is not installed"
done

# The man page renders without a warning.
warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$prefix/share/man/man1/leaforax.1" 2>&1)
[[ -z $warnings ]] || fail "the man page renders with warnings: $warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/leaforax.1" 2>&1 | grep -q 'leaforax - change the pages' ||
  fail "man -l does not render the man page"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate --no-hints "$prefix/share/applications/leaforax-gui.desktop" ||
    fail "the desktop entry does not validate"
fi

# The programs run from the prefix, away from the build tree: nothing they load
# or open may come from there.
cd "$work/run"
"$fixtures" --out-dir . sample >/dev/null
version=$("$prefix/bin/leaforax" --version)
[[ $version == "leaforax "* ]] || fail "leaforax --version printed '$version'"
"$prefix/bin/leaforax" run reverse-pages sample.pdf -o reversed.pdf
"$prefix/bin/leaforax" info reversed.pdf | grep -q 'Pages: *3' || fail "the reversed sample does not have 3 pages"
first=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/leaforax-gui" --quit-after-first-page reversed.pdf)
[[ $first == "first-page "* ]] || fail "leaforax-gui printed '$first'"

# The installed plug-in opens the installed help.
help=$("$prefix/bin/leaforax" --help | sed -n 's/^Help pages, one per command: //p')
[[ $help == "$prefix/share/leaforax/help/index.html" ]] || fail "the installed plug-in's help is '$help'"

# The installed libraries are the ones the programs load.
for program in leaforax leaforax-gui; do
  loaded=$(ldd "$prefix/bin/$program" | grep libleaforax-plugin) || fail "$program does not load the plug-in"
  [[ $loaded == *"$prefix/"* ]] || fail "$program loads the plug-in from elsewhere: $loaded"
done
# The installed tree works wherever it is moved.
mv "$prefix" "$work/moved"
"$work/moved/bin/leaforax" run reverse-pages reversed.pdf -o again.pdf
help=$("$work/moved/bin/leaforax" --help | sed -n 's/^Help pages, one per command: //p')
[[ $help == "$work/moved/share/leaforax/help/index.html" && -f $help ]] || fail "moved, the help is '$help'"
echo "install test: installed into $prefix and ran from $work/run"
