# Sourced by the smoke tests: the host under test from $1, a temporary home the window cannot escape (no
# inherited XDG folders) removed on exit, the host's test timeout, and echec to fail with a message.
exe=$(realpath "$1")
ici=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/maison"
mkdir -p "$HOME"
unset XDG_DOCUMENTS_DIR XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
export VANTRO_DELAI_TEST=90 NO_AT_BRIDGE=1

echec() {
  echo "ÉCHEC : $*" >&2
  exit 1
}
