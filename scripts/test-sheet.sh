#!/usr/bin/env bash
# The set-up sheet in a real browser: kestrova-cli writes the sheet of the
# shop example, Debian's Chromium (headless) takes a PNG screenshot and
# prints it to PDF. The PDF must be one A4 page, and its text must hold the
# tooth counts of both trains and the hob's setting angle. The PNG and the
# PDF stay in build/sheet/ to be looked at, with screenshots of the windows
# 机床调整 and 调整总表 started under Xvfb. The overview of the example job
# list and one of its jobs' sheets print too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/sheet
rm -rf "$out"
mkdir -p "$out"
cp "$root/examples/机床.toml" "$root/examples/挂轮库.txt" "$out/"
(cd "$out" && "$root/build/src/cli/kestrova-cli" setup --teeth 57 --face-width 40 --hob-lead-angle "3°5'" \
  --sheet sheet.html >/dev/null)
echo "sheet: $(stat -c %s "$out/sheet.html") bytes"

# chrome PAGE OPTIONS...: the page in $out, with no network, no first-run
# chores and a profile of its own.
chrome() {
  local page=$1
  shift
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$out/profile" "$@" "file://$out/$page" >"$out/chromium.log" 2>&1
}
# pdf_pages NAME: prints NAME.html to NAME.pdf and gives its count of pages.
pdf_pages() {
  chrome "$1.html" --no-pdf-header-footer --print-to-pdf="$out/$1.pdf"
  pdfinfo "$out/$1.pdf" | sed -n 's/^Pages: *//p'
}
# $out/<name>.html prints on one A4 page whose text holds every part given,
# and leaves its picture as <name>.png; `what` names the page in a failure.
one_page_with() {
  local name=$1 what=$2 pages part
  shift 2
  pages=$(pdf_pages "$name")
  [ "$pages" = 1 ] || { echo "$what prints on $pages pages, not one"; exit 1; }
  pdftotext -layout "$out/$name.pdf" "$out/$name.txt"
  for part in "$@"; do
    grep -qF -- "$part" "$out/$name.txt" || { echo "$what lacks: $part"; exit 1; }
  done
  pdftoppm -r 60 -png -singlefile "$out/$name.pdf" "$out/$name"
}
chrome sheet.html --screenshot="$out/sheet.png" --window-size=794,1123 --hide-scrollbars
chrome sheet.html --no-pdf-header-footer --print-to-pdf="$out/sheet.pdf"
[ -s "$out/sheet.png" ] || { echo "no screenshot"; cat "$out/chromium.log"; exit 1; }
[ -s "$out/sheet.pdf" ] || { echo "no PDF"; cat "$out/chromium.log"; exit 1; }

pages=$(pdfinfo "$out/sheet.pdf" | sed -n 's/^Pages: *//p')
size=$(pdfinfo "$out/sheet.pdf" | sed -n 's/^Page size: *//p')
echo "PDF: $pages page(s), $size"
[ "$pages" = 1 ] || { echo "the sheet prints on $pages pages, not one"; exit 1; }
case $size in *"(A4)"*) ;; *) echo "the page is not A4: $size"; exit 1 ;; esac

pdftotext -layout "$out/sheet.pdf" "$out/sheet.txt"
for part in "20/25 × 30/57" "20/95 × 34/100" "a=20" "b=25，c=30" "d=57" "a2=20" "b2=95，c2=34" "d2=100" \
            "滚刀安装角：6°4'9.00\"" "同旋向" "全齿高 h = 45.000 mm" "W = 400.3383 mm" "M =" "fHβ 16 µm" \
            "合格（占 fHβ"; do
  grep -qF -- "$part" "$out/sheet.txt" || { echo "the PDF's text lacks: $part"; exit 1; }
done
echo "ok   one A4 page; both trains' tooth counts, the setting angle, the depth, W, M, fHβ and the verdict in its text"

# Still one page: a machine name of 200 characters in a folder as deep as a
# Windows path allows (260), and a machine with a shaft distance.
name_box=挂轮库.txt
deep=$out/$(printf 'd%.0s' $(seq 1 90))/$(printf '深%.0s' $(seq 1 40))/
# Padded so that the box's path is 259 characters, wherever the build is.
chars() { printf %s "$1" | LC_ALL=C.UTF-8 wc -m; }
while [ "$(chars "$deep$name_box")" -lt 259 ]; do deep=${deep}e; done
mkdir -p "$deep"
cp "$root/examples/挂轮库.txt" "$deep/"
name=$(printf 'Y3150E-第二车间靠窗的那台滚齿机%.0s' $(seq 1 9) | cut -c1-200)
sed "s/^name = .*/name = \"$name\"/" "$root/examples/机床.toml" >"$deep/机床.toml"
echo "shaft_distance = 180" >>"$deep/机床.toml"
for case in "57 long" "97 shaft" "113 longindexing"; do
  set -- $case
  (cd "$deep" && "$root/build/src/cli/kestrova-cli" setup --teeth "$1" --face-width 40 --hob-lead-angle "3°5'" \
    --sheet "$out/$2.html" >/dev/null)
  pages=$(pdf_pages "$2")
  [ "$pages" = 1 ] || { echo "the sheet of z = $1 ($2) prints on $pages pages, not one"; exit 1; }
  pdftoppm -r 60 -png -singlefile "$out/$2.pdf" "$out/$2"
done
# The check's sheet (验算) of the worst: rank 1 of z = 113 by differential
# indexing on the long-named machine in the deep folder, typed back.
(cd "$deep" && "$root/build/src/cli/kestrova-cli" setup --teeth 113 --face-width 40 --json >"$out/long113.json")
read -r index ef differential direction gears box < <(python3 -c '
import json, sys
d = json.load(open(sys.argv[1])); r = d["setups"][0]
t = lambda g: "%d/%d*%d/%d" % tuple(g)
print(t(r["index"]["mount"]), "%d/%d" % (r["index"]["e"], r["index"]["f"]), t(r["differential"]["mount"]),
      r["direction"], "%d/%d" % tuple(d["feed"]["gears"]), "%d/%d" % tuple(d["feed"]["box"]))' "$out/long113.json")
(cd "$deep" && "$root/build/src/cli/kestrova-cli" check --teeth 113 --face-width 40 --index "$index" --ef "$ef" \
  --differential "$differential" --direction "$direction" --feed-gears "$gears" --feed-box "$box" \
  --sheet "$out/check.html" >/dev/null)
one_page_with check "the check's sheet" "滚齿机调整验算" "差动分齿" "对，挂得上，挂轮都在库里"
echo "ok   the check's sheet of a differential indexing typed back, on the long-named machine: one A4 page: $out/check.png"

# Differential indexing: the prime 113 on the shop box.
(cd "$out" && "$root/build/src/cli/kestrova-cli" setup --teeth 113 --angle 0 --face-width 40 \
  --sheet "$out/indexing.html" >/dev/null)
one_page_with indexing "the sheet of differential indexing" "差动分齿" "Δ = -3/25" "z0 = 2822/25" "a1/b1 = 26/52" "附加转动与工作台转向相反" "快速移动"
echo "ok   one A4 page for differential indexing, with Δ, z0, the feed train, the direction and the cautions"
# Every rank flagged 超差, with the drawing's deviations: a box of 20s and
# the four gears of one index train.
mkdir -p "$out/far"
cp "$root/examples/机床.toml" "$out/far/"
{ printf 'box\r\n100\r\nteeth\r\n24\r\n72\r\n30\r\n60\r\n'; for _ in $(seq 96); do printf '20\r\n'; done; } \
  >"$out/far/挂轮库.txt"
(cd "$out/far" && "$root/build/src/cli/kestrova-cli" setup --teeth 144 --angle 15 --module 3 --face-width 40 \
  --thickness-deviation=-80/-160 --sheet "$out/far.html" >/dev/null)
one_page_with far "the sheet of three flagged set-ups" "超差" "超过 7 级的 fHβ 14 µm" "上限 161.5909"
echo "ok   one A4 page with all three set-ups 超差 and W's limits: $out/far.png"
echo "ok   one A4 page with a 200-character machine name and a $(chars "$deep$name_box")-character path, and with a shaft distance"

# The overview of the example job list, A4 landscape.
cp "$root/examples/工件清单.csv" "$out/"
mkdir -p "$out/jobsheets"
(cd "$out" && "$root/build/src/cli/kestrova-cli" jobs 工件清单.csv --overview "$out/overview.html" \
  --sheets "$out/jobsheets" >/dev/null)
pages=$(pdf_pages overview)
size=$(pdfinfo "$out/overview.pdf" | sed -n 's/^Page size: *//p')
[ "$pages" = 1 ] || { echo "the overview prints on $pages pages, not one"; exit 1; }
case $size in "841"*" x 59"*) ;; *) echo "the overview is not A4 landscape: $size"; exit 1 ;; esac
chrome overview.html --screenshot="$out/overview.png" --window-size=1123,794 --hide-scrollbars
pdftotext -layout "$out/overview.pdf" "$out/overview.txt"
for part in "调整总表" "JX-103" "差动分齿" "添购挂轮" "101 齿" "快速移动"; do
  grep -qF -- "$part" "$out/overview.txt" || { echo "the overview lacks: $part"; exit 1; }
done
echo "ok   the overview of the example job list: one A4 page, landscape: $out/overview.png"
# A shop's year: 1,000 jobs, every fifth a prime for differential indexing.
# Every page has the table's heads and its number; the line never wraps.
{
  echo "名称,齿数,模数,螺旋角,旋向,齿宽"
  primes=(101 103 107 109 113 127 131 137 139 149)
  for ((i = 0; i < 1000; i++)); do
    if ((i % 5 == 0)); then teeth=${primes[$(((i / 5) % 10))]}; else teeth=$((20 + (i * 37) % 130)); fi
    case $((i % 3)) in 0) angle=0 ;; 1) angle='"9°9'"'"'9"""' ;; *) angle=15 ;; esac
    echo "年度-$i 齿轮,$teeth,$((2 + i % 3)),$angle,$([ $((i % 2)) = 1 ] && echo 左 || echo 右),$((20 + (i % 4) * 10))"
  done
} >"$out/年度.csv"
(cd "$out" && "$root/build/src/cli/kestrova-cli" jobs 年度.csv --overview "$out/year.html" >/dev/null) || true
[ -s "$out/year.html" ] || { echo "no overview of the 1,000 jobs"; exit 1; }
year_pages=$(pdf_pages year)
pdftotext -layout "$out/year.pdf" "$out/year.txt"
for ((p = 1; p <= year_pages; p++)); do
  page=$(pdftotext -f "$p" -l "$p" -layout "$out/year.pdf" -)
  grep -qF "第 $p 页 / 共 $year_pages 页" <<<"$page" || { echo "page $p of the 1,000 jobs has no 第 $p 页 / 共 $year_pages 页"; exit 1; }
  if grep -qF "年度-" <<<"$page" && ! grep -qF "螺旋角 β" <<<"$page"; then
    echo "page $p of the 1,000 jobs repeats no heads"
    exit 1
  fi
done
grep -qE '^ *1001 ' "$out/year.txt" || { echo "line 1001 is not on one line"; exit 1; }
pdftoppm -r 60 -png -f 1 -l 1 -singlefile "$out/year.pdf" "$out/year-first"
pdftoppm -r 60 -png -f "$year_pages" -l "$year_pages" -singlefile "$out/year.pdf" "$out/year-last"
echo "ok   the overview of 1,000 jobs: $year_pages A4 pages, each with the heads and 第 n 页 / 共 $year_pages 页: $out/year-first.png, $out/year-last.png"
# One job's sheet from the same run: line 4, the prime 113, differential indexing.
cp "$out/jobsheets/4-JX-103 输出轴齿轮-113齿.html" "$out/jobsheet.html"
one_page_with jobsheet "the job's sheet" "JX-103 输出轴齿轮" "差动分齿" "Δ = -3/25" "z0 = 2822/25"
echo "ok   the sheet of the list's line 4 (z = 113) from jobs --sheets: one A4 page: $out/jobsheet.png"
# The worst of both: a job's name of 87 characters, differential indexing,
# the 200-character machine name and the 259-character path.
job=$(printf 'JX-2026-第二车间减速机输出轴齿轮（客户图号见备注）%.0s' 1 2 3)
printf '名称,齿数,模数,螺旋角,齿宽\n%s,113,20,0,40\n' "$job" >"$deep/长名.csv"
mkdir -p "$out/longjob"
(cd "$deep" && "$root/build/src/cli/kestrova-cli" jobs 长名.csv --sheets "$out/longjob" >/dev/null)
cp "$out/longjob/"2-*.html "$out/longjob.html"
pages=$(pdf_pages longjob)
[ "$pages" = 1 ] || { echo "the sheet of a long-named job prints on $pages pages, not one"; exit 1; }
echo "ok   one A4 page with an 87-character job name as well"

# The window that makes the sheet, started on a private Xvfb, and its screenshot.
if [ -x "$root/build/src/qt/kestrova-setup" ]; then
  Xvfb -displayfd 3 -screen 0 800x600x24 3>"$out/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$out/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$out/display")
  for case in "kestrova-setup 机床调整 setup-window 480x500" "kestrova-jobs 调整总表 jobs-window 480x172"; do
    set -- $case
    (cd "$out" && LANG=zh_CN.UTF-8 "$root/build/src/qt/$1" >/dev/null 2>&1) &
    window=$!
    shown=false
    for _ in $(seq 1 50); do
      if xwininfo -root -tree 2>/dev/null | grep -q "$2"; then shown=true; break; fi
      sleep 0.2
    done
    sleep 0.5
    import -window root -crop "$4+0+0" "$out/$3.png" 2>/dev/null || true
    kill "$window" 2>/dev/null || true
    wait "$window" 2>/dev/null || true
    $shown || { kill "$xvfb"; echo "the window $2 did not appear under Xvfb"; exit 1; }
    [ -s "$out/$3.png" ] || { kill "$xvfb"; echo "no screenshot of the window $2"; exit 1; }
    echo "ok   the window $2 under Xvfb: $out/$3.png"
  done
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
fi
