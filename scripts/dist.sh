#!/usr/bin/env bash
# `make dist`: the release packages, in dist/:
#   kestrova_<version>_amd64.deb                 (CPack, from the `dist` preset)
#   kestrova-<version>-windows-x86_64.zip        (kestrova.exe, kestrova-setup.exe, kestrova-jobs.exe,
#                                                 kestrova-cli.exe, 挂轮库.txt, 机床.toml, 工件清单.csv,
#                                                 使用说明.txt, LICENSE, libcsv.dll, libcsv-LICENSE.txt,
#                                                 kestrova.html)
#   kestrova-<version>-windows-x86_64-setup.exe  (the same files, installed; NSIS)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
version=$(sed -n 's/^project(Kestrova VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p dist

echo "== the browser's page"
# kestrova.html goes into every package: built first.
cmake --preset web >/dev/null
cmake --build --preset web

echo "== Debian package"
cmake --preset dist >/dev/null
cmake --build --preset dist
rm -f "dist/kestrova_${version}_amd64.deb"
(cd build-dist && cpack -G DEB >/dev/null)
rm -rf dist/_CPack_Packages
ls -l "dist/kestrova_${version}_amd64.deb"

echo "== Windows zip"
cmake --preset windows >/dev/null
cmake --build --preset windows --target kestrova kestrova-setup kestrova-jobs kestrova-cli
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder=$stage/kestrova-$version
mkdir -p "$folder"
x86_64-w64-mingw32-strip -o "$folder/kestrova.exe" build-windows/src/win32/kestrova.exe
x86_64-w64-mingw32-strip -o "$folder/kestrova-setup.exe" build-windows/src/win32/kestrova-setup.exe
x86_64-w64-mingw32-strip -o "$folder/kestrova-jobs.exe" build-windows/src/win32/kestrova-jobs.exe
x86_64-w64-mingw32-strip -o "$folder/kestrova-cli.exe" build-windows/src/cli/kestrova-cli.exe
# libcsv, which reads the job lists, as the DLL its licence (LGPL-2.1) asks for.
x86_64-w64-mingw32-strip -o "$folder/libcsv.dll" build-windows/libcsv.dll
sed 's/$/\r/' /usr/local/src/kestrova-libcsv/COPYING.LESSER >"$folder/libcsv-LICENSE.txt"
# The job list as Excel saves it already: GBK with CR LF.
cp examples/挂轮库.txt examples/机床.toml examples/工件清单.csv "$folder/"
# For notepad: GBK with CR LF.
sed "s/@VERSION@/$version/; s/\$/\r/" packaging/使用说明.txt | iconv -f UTF-8 -t GBK >"$folder/使用说明.txt"
sed 's/$/\r/' LICENSE >"$folder/LICENSE"
cp build-web/kestrova.html "$folder/"
zip_file=$root/dist/kestrova-$version-windows-x86_64.zip
rm -f "$zip_file"
# Every entry's name as UTF-8 with the language-encoding flag (bit 11), which
# Python's zipfile sets for a name that is not ASCII: Windows' own extractor
# and 7-Zip then read 挂轮库.txt as such, not in the OEM code page.
python3 - "$stage" "kestrova-$version" "$zip_file" <<'PY'
import os, sys, zipfile
stage, top, target = sys.argv[1:]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for folder, _, files in sorted(os.walk(os.path.join(stage, top))):
        for name in sorted(files):
            path = os.path.join(folder, name)
            archive.write(path, os.path.relpath(path, stage).replace(os.sep, "/"))
PY
ls -l "$zip_file"

echo "== Windows installer"
# The same files, in a Chinese installer (NSIS, Unicode).
setup_file=$root/dist/kestrova-$version-windows-x86_64-setup.exe
rm -f "$setup_file"
LC_ALL=C.UTF-8 makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$folder" \
  -DICON="$root/build-windows/src/win32/kestrova.ico" -DOUTFILE="$setup_file" packaging/kestrova.nsi
ls -l "$setup_file"
