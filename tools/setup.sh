# setup.sh - shared by demo.sh and test.sh: install what is missing, configure, build.
# Sourced; expects ROOT to be the repository's top directory.

# need_packages PKG...: installs those of the Debian packages that are not installed yet.
need_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null 2>&1 || {
      echo "These packages are missing and neither root nor sudo is at hand: ${missing[*]}" >&2
      exit 1
    }
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build DIR CMAKE_ARGS...: configures DIR (optimised, with debug info) and builds it in
# parallel. GRAPH_WERROR=ON in the environment makes every warning an error (CI).
build() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGRAPH_WERROR="${GRAPH_WERROR:-OFF}" "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
