#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Kestrova needs.
# Idempotent: asks apt only for what is missing. Works as root or through sudo.
# With --windows, also what the Windows cross-build and its tests under Wine
# need: MinGW-w64, Wine, and a Chinese locale for Wine's code page 936. With
# --dist, what making and checking the packages needs; with --sheet, the
# browser and PDF tools that check the set-up sheet; with --web, Debian's
# emscripten, libcsv's source and the browsers that build and test the page.
set -euo pipefail
windows=false
dist=false
sheet=false
web=false
for option in "$@"; do
  case $option in
    --windows) windows=true ;;
    --dist) dist=true ;;
    --sheet) sheet=true ;;
    --web) web=true ;;
    *) echo "install-deps: unknown option $option" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config make
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  fonts-noto-cjk
  xdg-utils x11-utils
  xvfb xauth
  clang libclang-rt-14-dev
  libtomlplusplus-dev libcsv-dev libfmt-dev libfast-float-dev
  locales man-db groff-base libxml2-utils
)

if $windows; then
  packages+=(dpkg-dev g++-mingw-w64-x86-64-posix wine wine64 fonts-wine procps
             librsvg2-bin imagemagick fonts-arphic-uming xdotool xclip)
fi

if $web; then
  packages+=(emscripten chromium firefox-esr dpkg-dev node-ws)
fi

if $sheet; then
  packages+=(chromium poppler-utils fonts-noto-cjk imagemagick x11-utils)
fi

if $dist; then
  packages+=(dpkg-dev file lintian unzip python3 nsis appstream)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

# Chinese locales: UTF-8 for Wine's code page 936 and the help's language,
# GBK for the terminal of an older shop PC.
locales=("zh_CN.UTF-8 UTF-8" "zh_CN.GBK GBK")
needs_locale=false
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$' || ! locale -a 2>/dev/null | grep -qi '^zh_CN\.gbk$'; then
  needs_locale=true
fi
# libcsv's source, for the Windows build's libcsv.dll: Debian's own, from
# its source package.
libcsv_source=/usr/local/src/kestrova-libcsv
needs_libcsv=false
if { $windows || $web; } && [ ! -f "$libcsv_source/libcsv.c" ]; then
  needs_libcsv=true
fi
if [ ${#missing[@]} -eq 0 ] && ! $needs_locale && ! $needs_libcsv; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $needs_libcsv; then
  echo "install-deps: unpacking Debian's source of libcsv into $libcsv_source"
  sources=/etc/apt/sources.list.d/kestrova-deb-src.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' 'Components: main' \
      'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | "${sudo[@]}" tee "$sources" >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
  unpack=$(mktemp -d)
  (cd "$unpack" && chmod 755 . && apt-get source -qq libcsv >/dev/null 2>&1) ||
    { echo "install-deps: apt-get source libcsv failed" >&2; exit 1; }
  "${sudo[@]}" mkdir -p "$libcsv_source"
  "${sudo[@]}" cp "$unpack"/libcsv-*/libcsv.c "$unpack"/libcsv-*/csv.h "$unpack"/libcsv-*/COPYING.LESSER "$libcsv_source/"
  rm -rf "$unpack"
fi

if $needs_locale; then
  echo "install-deps: generating the zh_CN.UTF-8 and zh_CN.GBK locales"
  for entry in "${locales[@]}"; do
    grep -q "^$entry\$" /etc/locale.gen 2>/dev/null ||
      echo "$entry" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo[@]}" locale-gen >/dev/null
fi
