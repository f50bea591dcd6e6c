# Sourced by the scripts: installs the Debian packages the build and the tests need,
# only when one is missing (so a second run asks nothing of the network).
LARK_BUILD_PACKAGES="build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev qt6-image-formats-plugins
  libsqlite3-dev libsqlitecpp-dev zlib1g-dev libcurl4-openssl-dev libssl-dev libgsf-1-dev libmd4c-dev libmd4c-html0-dev libxlsxwriter-dev libjemalloc-dev libdeflate-dev libcpp-httplib-dev
  libxml2-dev libyaml-cpp-dev libtomlplusplus-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libjs-lunr
  libvips-dev"
# clang and its runtime (libFuzzer, the sanitizers) build the fuzz targets (scripts/fuzz).
LARK_FUZZ_PACKAGES="clang libclang-rt-14-dev"
LARK_TEST_PACKAGES="python3 python3-pyftpdlib python3-openssl openssh-server openssh-client python3-feedparser python3-xlrd python3-openpyxl
  libreoffice-calc-nogui chromium xvfb xauth $LARK_FUZZ_PACKAGES"
# Info-ZIP zip makes the update archives of the tests (and of a release).
LARK_TEST_PACKAGES="$LARK_TEST_PACKAGES zip"
# p7zip's 7z makes the other kind of archive a release may be packed with.
LARK_TEST_PACKAGES="$LARK_TEST_PACKAGES p7zip-full"
# The HTML checker that the built-in template's pages must pass without a warning.
LARK_TEST_PACKAGES="$LARK_TEST_PACKAGES tidy"
# rsync on both ends of the publishing choice "SSH with rsync" (the test sshd runs the
# server side from the same installation).
LARK_TEST_PACKAGES="$LARK_TEST_PACKAGES rsync"
# Real FTP servers for the publishing tests. vsftpd, proftpd and pure-ftpd conflict as
# packages (each provides ftp-server), so none is installed: lark_unpack_ftp_servers
# unpacks them into the build folder. Their libraries install as usual.
LARK_FTP_SERVER_DEBS="vsftpd proftpd-core proftpd-mod-crypto pure-ftpd"
LARK_TEST_PACKAGES="$LARK_TEST_PACKAGES libcap2 libpam0g libssl3 libwrap0 libacl1 libcrypt1
  libhiredis0.14 libidn2-0 libmemcached11 libmemcachedutil2 libpcre2-8-0 libpcre2-posix3
  libsodium23 zlib1g"
# The Markdown export is built by Hugo, and the XML export read back by xmllint.
LARK_TEST_PACKAGES="$LARK_TEST_PACKAGES hugo libxml2-utils"
# systemd-analyze checks the timer and service of scheduled publishing (no running
# systemd needed).
LARK_TEST_PACKAGES="$LARK_TEST_PACKAGES systemd"
# vips thumbnail is what the picture benchmark measures the run against.
LARK_TEST_PACKAGES="$LARK_TEST_PACKAGES libvips-tools"
# The Debian package (scripts/package) and its checks (scripts/test-package).
LARK_PACKAGE_PACKAGES="dpkg-dev lintian desktop-file-utils appstream man-db shared-mime-info bash-completion"
# Only for drawing the desktop pictures again (resources/make_desktop_pictures.py).
LARK_PICTURE_PACKAGES="python3-pil fonts-dejavu-core"

lark_install_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # Another build on this machine may hold the package lock: wait for it rather than fail.
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
}

# Unpacks the FTP servers' packages into DIR (DIR/usr/sbin/vsftpd, ...), once per set
# of versions: a stamp names what was unpacked.
lark_unpack_ftp_servers() {
  local dir="$1" stamp versions
  # shellcheck disable=SC2086
  versions="$(apt-cache policy $LARK_FTP_SERVER_DEBS 2>/dev/null | grep Candidate | tr -d ' ' || true)"
  stamp="$dir/.unpacked"
  if [ -n "$versions" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$versions" ] &&
     [ -x "$dir/usr/sbin/vsftpd" ]; then
    return 0
  fi
  echo "Unpacking the FTP servers for the tests into $dir"
  local debs
  debs="$(mktemp -d)"
  # shellcheck disable=SC2086
  (cd "$debs" && apt-get -o DPkg::Lock::Timeout=600 download $LARK_FTP_SERVER_DEBS) || {
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
    # shellcheck disable=SC2086
    (cd "$debs" && apt-get -o DPkg::Lock::Timeout=600 download $LARK_FTP_SERVER_DEBS)
  }
  rm -rf "$dir"
  mkdir -p "$dir"
  local deb
  for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$dir"; done
  rm -rf "$debs"
  # shellcheck disable=SC2086
  { apt-cache policy $LARK_FTP_SERVER_DEBS 2>/dev/null | grep Candidate | tr -d ' ' || true; } >"$stamp"
}

# The web audits of the generated sites: Lighthouse (run with Debian's chromium) and the
# Nu HTML Checker (run with Debian's Java). npm is Debian's; the two npm packages, at
# pinned versions, go into a cache folder of their own (LARK_WEB_AUDITS, by default
# ~/.cache/larkpage-web-audits), installed again only when the pins change. Afterwards
# "$LARK_WEB_AUDITS/node_modules/.bin/lighthouse" runs and so does
# "java -jar $LARK_WEB_AUDITS/node_modules/vnu-jar/build/dist/vnu.jar"; scripts/web-audit.mjs
# runs both on a list of pages.
LARK_WEB_AUDIT_PACKAGES="npm nodejs default-jre-headless chromium"
LARK_WEB_AUDIT_NPM="lighthouse@12.8.2 vnu-jar@26.10.12"
lark_install_web_audits() {
  # A machine may carry Node.js from another source whose package brings npm along and
  # conflicts with Debian's npm, or a Java of another package: a command that is already
  # there is taken as it is, and only what is missing comes from Debian.
  local wanted=() p
  for p in $LARK_WEB_AUDIT_PACKAGES; do
    case "$p" in
      npm) command -v npm >/dev/null 2>&1 && continue ;;
      nodejs) command -v node >/dev/null 2>&1 && continue ;;
      default-jre-headless) command -v java >/dev/null 2>&1 && continue ;;
    esac
    wanted+=("$p")
  done
  [ ${#wanted[@]} -eq 0 ] || lark_install_packages "${wanted[@]}"
  local dir="${LARK_WEB_AUDITS:-$HOME/.cache/larkpage-web-audits}"
  local stamp="$dir/.installed"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$LARK_WEB_AUDIT_NPM" ] &&
     [ -x "$dir/node_modules/.bin/lighthouse" ] && [ -f "$dir/node_modules/vnu-jar/build/dist/vnu.jar" ]; then
    return 0
  fi
  echo "Installing the web audits into $dir: $LARK_WEB_AUDIT_NPM"
  mkdir -p "$dir"
  [ -f "$dir/package.json" ] || echo '{"name":"larkpage-web-audits","private":true}' >"$dir/package.json"
  # The checker's own install script would fetch a Java of its own: Debian's is used.
  # shellcheck disable=SC2086
  (cd "$dir" && npm install --no-audit --no-fund --ignore-scripts --save-exact $LARK_WEB_AUDIT_NPM)
  echo "$LARK_WEB_AUDIT_NPM" >"$stamp"
}
