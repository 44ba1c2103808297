# Sourced by the other scripts: as_root runs a command as root, directly when we are root (a
# fresh Debian machine has no sudo), through sudo otherwise.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "Este passo precisa de root: rode como root ou instale o sudo ($*)" >&2
    return 1
  fi
}
