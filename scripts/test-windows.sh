#!/usr/bin/env bash
# `make test-windows`: cross-builds kestrova.exe, kestrova-cli.exe and the
# core's unit tests for Windows with MinGW-w64 and runs them under Wine, in a
# throw-away Wine prefix whose drive D: is a temporary folder. Then runs
# kestrova-cli.exe end to end (the report appended to d:\Marlune.txt in GBK
# with CR LF, a failure that leaves it untouched, eight runs at once, notepad
# started with --open) and drives the window kestrova.exe as an operator would
# (scripts/test-windows-window.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-windows

(cd "$root" && cmake --preset windows >/dev/null && cmake --build --preset windows)

source "$root/scripts/wine-lib.sh"
scratch=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "${xvfb:-}" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A private virtual display, there before Wine starts: Wine's desktop process
# stays with the display it started with, and notepad and the window need one.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$scratch/display")

new_wine_prefix "$scratch"
drive=$scratch/drive-d
work=$scratch/work
mkdir -p "$work"

# What makes the window reliable under Wine on a bare Xvfb:
#  - Wine draws its own frames and captions (there is no window manager);
#  - Debian's Wine does not load its own fonts: copy them into the prefix;
#  - "宋体"/SimSun become AR PL UMing, a Song face whose lines fit the fields.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
for face in 宋体 SimSun; do
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v "$face" /t REG_SZ /d 'AR PL UMing CN' /f >/dev/null 2>&1
done
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
wineserver -w

echo "== unit tests under Wine"
if ! ctest --test-dir "$build" --output-on-failure; then
  echo "== the failed tests once more, verbosely"
  ctest --test-dir "$build" --rerun-failed --output-on-failure -V || true
  exit 1
fi

echo "== kestrova-cli.exe end to end"
cli=$build/src/cli/kestrova-cli.exe
report=$drive/Marlune.txt
cp "$root/examples/挂轮库.txt" "$work/"

expected_utf8=$scratch/expected.txt
{
  printf '%s\r\n' "----------------------------------------------" \
    "常数=9        工件螺旋角β=9°9'9\"" \
    "工件法向模数mn=20 mm        滚刀头数K=1" \
    "9*sinβ/mn/K=0.0715782" \
    "第一名a2/b2*c2/d2=20/95*34/100=0.0715789误差为：0.0000007" \
    "第二名a2/b2*c2/d2=25/90*25/97=0.0715922误差为：0.0000140" \
    "第三名a2/b2*c2/d2=20/57*20/98=0.0716076误差为：0.0000293" \
    "----------------------------------------------"
} >"$expected_utf8"
iconv -f UTF-8 -t GBK "$expected_utf8" >"$scratch/expected.gbk"

status=0
(cd "$work" && wine "$cli" >"$scratch/out.txt" 2>"$scratch/err.txt") || status=$?
check "default run exits 0" "[ $status -eq 0 ]"
check "report is GBK with CR LF, byte for byte" "cmp -s '$report' '$scratch/expected.gbk'"
check "GBK bytes of 常数=" "head -c 53 '$report' | tail -c 5 | od -An -tx1 | grep -q 'b3 a3 ca fd 3d'"
check "the same lines on standard output in UTF-8" \
  "tr -d '\r' <'$scratch/out.txt' | cmp -s - <(tr -d '\r' <'$expected_utf8')"

(cd "$work" && wine "$cli" --library "挂轮库.txt" >/dev/null 2>&1) || true
check "a second run appends a second report" \
  "cmp -s '$report' <(cat '$scratch/expected.gbk' '$scratch/expected.gbk')"

cp "$report" "$scratch/before.txt"
status=0
(cd "$work" && wine "$cli" --module mm >/dev/null 2>"$scratch/err.txt") || status=$?
check "a failed run exits 1" "[ $status -eq 1 ]"
if ! grep -q '除数为零' "$scratch/err.txt"; then
  # Wine under load has lost a program's whole output before: say what it
  # gave, and run once more, so that a lost message is told from a wrong one.
  echo "     Wine gave no message (exit $status): $(tail -c 600 "$scratch/err.txt")"
  (cd "$work" && wine "$cli" --module mm >/dev/null 2>"$scratch/err.txt") || true
fi
check "its message names the failure" "grep -q '除数为零' '$scratch/err.txt'"
check "and the report is untouched" "cmp -s '$report' '$scratch/before.txt'"

status=0
(cd "$work" && wine "$cli" --library "缺少.txt" >/dev/null 2>"$scratch/err.txt") || status=$?
check "a missing library with a Chinese name exits 1" \
  "[ $status -eq 1 ] && grep -q '文件未找到：在文件夹.*中找不到“缺少.txt”' '$scratch/err.txt'"

# Eight runs at once append eight whole reports, one at a time.
rm -f "$report"
pids=()
for _ in $(seq 1 8); do
  (cd "$work" && wine "$cli" >/dev/null 2>&1) &
  pids+=($!)
done
concurrent_ok=0
for pid in "${pids[@]}"; do wait "$pid" && concurrent_ok=$((concurrent_ok + 1)); done
check "eight concurrent runs all succeed" "[ $concurrent_ok -eq 8 ]"
check "and append eight whole reports" \
  "cmp -s '$report' <(for _ in 1 2 3 4 5 6 7 8; do cat '$scratch/expected.gbk'; done)"

status=0
(cd "$work" && wine "$cli" --open >/dev/null 2>"$scratch/err.txt") || status=$?
check "with --open it exits 0" "[ $status -eq 0 ]"
started=false
for _ in $(seq 1 100); do
  if pgrep -f -i '^notepad' >/dev/null; then started=true; break; fi
  sleep 0.2
done
check "--open starts notepad" "$started"
check "notepad was given d:\\Marlune.txt" \
  "pgrep -a -f -i '^notepad' | grep -q -i 'd:.Marlune.txt'"
pkill -f -i '^notepad' 2>/dev/null || true

echo "== kestrova-cli.exe jobs: the example job list, GBK as Excel saves it"
cp "$root/examples/机床.toml" "$root/examples/工件清单.csv" "$work/"
status=0
(cd "$work" && wine "$cli" jobs 工件清单.csv --json >"$scratch/jobs.json" 2>"$scratch/err.txt") || status=$?
check "jobs exits 0" "[ $status -eq 0 ]"
check "twelve jobs, three by differential indexing, 101 and 113 to buy" \
  "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); s=d[\"summary\"]; \
sys.exit(0 if len(d[\"jobs\"]) == 12 and s[\"differential\"] == 3 and \
[g[\"teeth\"] for g in s[\"gears_to_buy\"]] == [101, 113] else 1)' '$scratch/jobs.json'"

echo "== kestrova-cli.exe check: every rank of setup typed back checks as right; a changed gear is named"
cp "$root/examples/挂轮库.txt" "$work/"
cat >"$scratch/check_back.py" <<'PY'
import json, subprocess, sys
cli, work = sys.argv[1], sys.argv[2]
def run(args):
    done = subprocess.run(["wine", cli] + args, cwd=work, capture_output=True)
    out = done.stdout.decode("utf-8", "replace")
    if "--json" in args and not out.strip():
        # Say what Wine said, rather than fail on the empty document.
        print("no document from", args, "exit", done.returncode, done.stderr.decode("utf-8", "replace")[-2000:])
    return done.returncode, out
pair = lambda two: "%d/%d" % tuple(two)
train = lambda g: "%d/%d*%d/%d" % tuple(g)
bad = 0
for job in (["--teeth", "57", "--face-width", "40", "--hand", "左"],
            ["--teeth", "113", "--module", "3", "--face-width", "40"],
            ["--teeth", "113", "--module", "3", "--angle", "0", "--feed-direction", "向上"]):
    status, out = run(["setup", "--json"] + job)
    if not out.strip():
        bad += 1
        continue
    doc = json.loads(out)
    for rank in doc["setups"]:
        args = ["check", "--json", "--index", train(rank["index"]["mount"]),
                "--ef", "%d/%d" % (rank["index"]["e"], rank["index"]["f"])] + job
        if rank["differential"]:
            args += ["--differential", train(rank["differential"]["mount"]), "--direction", rank["direction"]]
        if rank["delta"]:
            args += ["--feed-gears", pair(doc["feed"]["gears"]), "--feed-box", pair(doc["feed"]["box"])]
        status, out = run(args)
        if not out.strip():
            bad += 1
            continue
        back = json.loads(out)
        same = status == 0 and back["method"] == doc["method"] and back["delta"] == rank["delta"] and \
            (not rank["differential"] or abs(back["differential"]["error"] - rank["differential"]["error"]) <= 1e-15)
        if not same:
            bad += 1
            print("not the same:", job, rank["rank"], status, out[:300])
status, out = run(["check", "--teeth", "57", "--ef", "36/36", "--index", "20/25*28/57",
                   "--differential", "20/95*34/100", "--direction", "opposite"])
if status != 1 or "这组分齿挂轮分的是 61.07 齿，不是 57 齿" not in out:
    bad += 1
    print("the changed gear:", status, out)
sys.exit(1 if bad else 0)
PY
check "setup's ranks check back as right, and 20/25*28/57 divides 61.07 teeth" \
  "python3 '$scratch/check_back.py' '$cli' '$work'"

echo "== kestrova.exe, the window, driven as an operator would"
export KESTROVA_BUILD=$build KESTROVA_SCRATCH=$scratch KESTROVA_WORK=$work KESTROVA_DRIVE=$drive \
  KESTROVA_EXPECTED_GBK=$scratch/expected.gbk
if ! bash "$root/scripts/test-windows-window.sh"; then
  failures=$((failures + 1))
fi

echo "== kestrova-setup.exe, the window 机床调整"
if ! bash "$root/scripts/test-windows-setup-window.sh"; then
  failures=$((failures + 1))
fi

echo "== kestrova-jobs.exe, the window 调整总表"
if ! bash "$root/scripts/test-windows-jobs-window.sh"; then
  failures=$((failures + 1))
fi

if [ $failures -ne 0 ]; then
  echo "$failures end-to-end check(s) failed"
  exit 1
fi
echo "all end-to-end checks passed"
