# Installs, with apt-get, whichever of the given Debian packages are missing.
zudavi_need_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
    fi
}
ZUDAVI_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev zlib1g-dev libxml2-dev nettle-dev libdeflate-dev libbenchmark-dev clang-format)
