# Sourced by the benchmarks that set our program beside Debian's dialog, each
# in a pseudo-terminal of 80x25 (idle_vs_dialog.sh, startup_vs_dialog.sh).
#   peer_setup NAME [path/to/tolvane-disk-utility]
# checks that both programs and python3 are there, then sets
#   bin         our program's full path
#   dialog_bin  dialog's
#   dir         a scratch folder (HOME for both, with an empty "cd" folder
#               for drive D), removed when the script ends
# and puts bench/ on PYTHONPATH for peer_pty.py.
peer_setup() {
  local name=$1
  bin=${2:-build/tolvane-disk-utility}
  [ -x "$bin" ] || { echo "no program at $bin (build the target tolvane-disk-utility)" >&2; exit 2; }
  bin=$(realpath "$bin")
  dialog_bin=$(command -v dialog || true)
  [ -n "$dialog_bin" ] || { echo "dialog is missing: apt-get install -y dialog" >&2; exit 2; }
  command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 2; }

  dir=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-$name-XXXXXX")
  trap 'rm -rf "$dir"' EXIT
  mkdir -p "$dir/cd"
  PYTHONPATH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}
  export PYTHONPATH
}
