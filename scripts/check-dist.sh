#!/usr/bin/env bash
# Checks the packages `make dist` made, as CI does:
#  - the .deb passes lintian without errors, installs with apt, and its
#    kestrova-cli runs from PATH on the installed example library; then it is
#    removed again;
#  - the zip's names are UTF-8 with the language-encoding flag, and its
#    kestrova-cli.exe runs under Wine on the example library inside it;
#  - the installer installs, runs, installs again and uninstalls under Wine
#    (scripts/check-installer.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(Kestrova VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb=$root/dist/kestrova_${version}_amd64.deb
zip_file=$root/dist/kestrova-$version-windows-x86_64.zip
scratch=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "== lintian"
lintian --tag-display-limit 0 "$deb" | tee "$scratch/lintian.txt" || true
if grep -q '^E:' "$scratch/lintian.txt"; then
  echo "lintian reports errors"
  exit 1
fi

echo "== the package installed with apt"
if dpkg-query -W -f='${Status}' kestrova 2>/dev/null | grep -q 'install ok installed'; then
  echo "kestrova is installed already; not touching it"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
status=0
(
  cd "$scratch"
  cp /usr/share/kestrova/examples/挂轮库.txt .
  KESTROVA_DRIVE_D=$scratch kestrova-cli >"$scratch/out.txt"
  grep -q '第一名a2/b2\*c2/d2=20/95\*34/100' "$scratch/out.txt"
  [ -s "$scratch/Marlune.txt" ]
  [ -x /usr/bin/kestrova ] && [ -f /usr/share/applications/kestrova.desktop ] &&
    [ -x /usr/bin/kestrova-setup ] && [ -f /usr/share/applications/kestrova-setup.desktop ] &&
    [ -f /usr/share/man/man1/kestrova-setup.1.gz ] &&
    [ -x /usr/bin/kestrova-jobs ] && [ -f /usr/share/applications/kestrova-jobs.desktop ] &&
    [ -f /usr/share/man/man1/kestrova-jobs.1.gz ] && [ -f /usr/share/kestrova/examples/工件清单.csv ] &&
    [ -f /usr/share/icons/hicolor/scalable/apps/kestrova.svg ] &&
    [ -f /usr/share/man/man1/kestrova-cli.1.gz ] && [ -f /usr/share/kestrova/examples/机床.toml ] &&
    cmp -s /usr/share/kestrova/kestrova.html "$root/build-web/kestrova.html"
) || status=$?
[ $status -eq 0 ] || { apt-get remove -y -qq kestrova >/dev/null; echo "the installed package did not run"; exit 1; }
echo "ok   installed, ran kestrova-cli from PATH"

# Started from the menu, the window works in ~/Kestrova with the examples.
(
  set -e
  home=$scratch/home
  mkdir -p "$home"
  grep -qx 'Exec=kestrova --user-folder' /usr/share/applications/kestrova.desktop
  grep -qx 'Exec=kestrova-jobs --user-folder' /usr/share/applications/kestrova-jobs.desktop
  start() {
    HOME=$home QT_QPA_PLATFORM=offscreen KESTROVA_DRIVE_D=$scratch kestrova --user-folder &
    pid=$!
    for _ in $(seq 1 50); do
      [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$home/Kestrova" ] && break
      sleep 0.1
    done
    cwd=$(readlink "/proc/$pid/cwd")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [ "$cwd" = "$home/Kestrova" ] || { echo "the window works in $cwd"; exit 1; }
  }
  start
  cmp "$home/Kestrova/挂轮库.txt" /usr/share/kestrova/examples/挂轮库.txt
  cmp "$home/Kestrova/机床.toml" /usr/share/kestrova/examples/机床.toml
  cmp "$home/Kestrova/工件清单.csv" /usr/share/kestrova/examples/工件清单.csv
  echo mine >"$home/Kestrova/挂轮库.txt"
  start
  [ "$(cat "$home/Kestrova/挂轮库.txt")" = mine ]
) || status=$?
[ $status -eq 0 ] || { apt-get remove -y -qq kestrova >/dev/null; echo "the menu's start is wrong"; exit 1; }
echo "ok   the menu's start works in ~/Kestrova, the examples copied once, nothing overwritten"

echo "== AppStream"
appstreamcli validate --no-net /usr/share/metainfo/org.kestrova.kestrova.metainfo.xml 2>&1 | tee "$scratch/appstream.txt" || true
if grep -q '^[EW]:' "$scratch/appstream.txt"; then
  apt-get remove -y -qq kestrova >/dev/null
  echo "appstreamcli reports errors or warnings"
  exit 1
fi
apt-get remove -y -qq kestrova >/dev/null
echo "ok   AppStream metadata valid; the package removed"

echo "== the zip's names, as a reader that honours the language-encoding flag lists them"
python3 - "$zip_file" "kestrova-$version" <<'PY'
import sys, zipfile
path, top = sys.argv[1:]
expected = {f"{top}/{name}" for name in
            ["kestrova.exe", "kestrova-setup.exe", "kestrova-jobs.exe", "kestrova-cli.exe", "挂轮库.txt", "机床.toml",
             "工件清单.csv", "使用说明.txt", "LICENSE", "libcsv.dll", "libcsv-LICENSE.txt", "kestrova.html"]}
with zipfile.ZipFile(path) as archive:
    infos = archive.infolist()
    names = {info.filename for info in infos}
    print("  " + "\n  ".join(sorted(names)))
    if names != expected:
        sys.exit(f"the zip holds {sorted(names)}, not {sorted(expected)}")
    for info in infos:
        if not info.flag_bits & 0x800 and not info.filename.isascii():
            sys.exit(f"{info.filename!r}: the UTF-8 flag (bit 11) is not set")
    guide = archive.read(f"{top}/使用说明.txt")
    guide.decode("gbk")  # GBK, for Notepad
    if b"\n" in guide.replace(b"\r\n", b""):
        sys.exit("使用说明.txt has a line end that is not CR LF")
    try:
        guide.decode("utf-8")
        if not guide.isascii():
            sys.exit("使用说明.txt is UTF-8, not GBK")
    except UnicodeDecodeError:
        pass
PY
echo "ok   UTF-8 names with bit 11; 使用说明.txt in GBK with CR LF"

echo "== the zip's kestrova-cli.exe under Wine"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip_file" "$scratch/zip"
source "$root/scripts/wine-lib.sh"
new_wine_prefix "$scratch"
(cd "$scratch/zip/kestrova-$version" && wine ./kestrova-cli.exe >"$scratch/wine-out.txt")
grep -q '第一名a2/b2\*c2/d2=20/95\*34/100' "$scratch/wine-out.txt"
[ -s "$scratch/drive-d/Marlune.txt" ]
# The job list, read through the zip's libcsv.dll.
(cd "$scratch/zip/kestrova-$version" && wine ./kestrova-cli.exe jobs 工件清单.csv >"$scratch/wine-jobs.txt")
grep -q '共 12 个工件' "$scratch/wine-jobs.txt" || { echo "the zip's kestrova-cli.exe jobs did not read the list"; exit 1; }
for file in kestrova.exe kestrova-setup.exe kestrova-jobs.exe kestrova-cli.exe 挂轮库.txt 机床.toml 工件清单.csv \
  使用说明.txt LICENSE libcsv.dll libcsv-LICENSE.txt; do
  [ -f "$scratch/zip/kestrova-$version/$file" ] || { echo "the zip lacks $file"; exit 1; }
done
echo "ok   the zip's kestrova-cli.exe ran on its example library"

echo "== the installer under Wine"
wineserver -k 2>/dev/null || true
bash "$root/scripts/check-installer.sh" "$root/dist/kestrova-$version-windows-x86_64-setup.exe"
