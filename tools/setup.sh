# Shared by ./run and ./test: installs what is missing and builds.
# Sourced, not run; expects the repository root as working directory.

# Qt and a compiler (with Qt's SQLite driver and SQLite's headers, for the
# study list); fonts of the kinds the windows ask for (Hei, Song, Kai, Ming
# with the traditional forms, Liberation for the Latin faces, DejaVu for the
# tone-marked letters Liberation lacks); Tesseract with its simplified
# Chinese model for reading text in pictures; xcb for the selection
# pop-up's Esc.
TAVREL_PACKAGES=(cmake g++ make qt6-base-dev libqt6sql6-sqlite libsqlite3-dev pkg-config qt6-multimedia-dev libespeak-ng-dev espeak-ng-data
  libzinnia-dev tegaki-zinnia-simplified-chinese
  libtesseract-dev tesseract-ocr-chi-sim libxcb1-dev
  fonts-wqy-microhei fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-arphic-uming fonts-liberation fonts-dejavu-core)
# The sources the data generator reads.
TAVREL_DATA_PACKAGES=(python3 unicode-data rime-data-wubi rime-data-terra-pinyin rime-data-pinyin-simp libopencc-data opencc rime-essay python3-jieba npm)
# The checkers of the installed menu entry and AppStream data; a private X
# server, xclip and xdotool for the selection pop-up's test; the Debian package
# tools (tools/package, tools/ci-package).
TAVREL_TEST_PACKAGES=(desktop-file-utils appstream xvfb xclip xdotool)
TAVREL_PACKAGE_PACKAGES=(dpkg-dev file)

install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # npm may come with Node.js from outside Debian's packages.
  if [[ " ${missing[*]} " == *" npm "* ]] && command -v npm >/dev/null; then
    missing=("${missing[@]/npm}")
  fi
  missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  # TAVREL_BUILD_TARGET, when set, builds that target alone (./run: tavrel).
  cmake --build "$dir" -j"$(nproc)" ${TAVREL_BUILD_TARGET:+--target "$TAVREL_BUILD_TARGET"}
}
