# Shared by scripts/run and scripts/test: the Debian packages the build and the
# tests need, installed when missing.
VELTRIK_PACKAGES=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsimdjson-dev libgit2-dev libcli11-dev
  qt6-base-dev qt6-svg-dev libgl-dev libfontconfig-dev libxcb1-dev fonts-dejavu-core
  libcpp-httplib-dev libssl-dev curl time python3 mawk lighttpd
  libcurl4-openssl-dev
  mariadb-server mariadb-client openssl libmariadb-dev
  xvfb xauth openbox
  lintian desktop-file-utils appstream xdotool x11-utils
)

veltrik_missing_packages() {
  local missing=() p
  for p in "${VELTRIK_PACKAGES[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

veltrik_ensure_packages() {
  local missing
  missing=$(veltrik_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
}

veltrik_jobs() { nproc 2>/dev/null || echo 2; }

# veltrik_build DIR [cmake args...]
veltrik_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$(veltrik_jobs)"
}
