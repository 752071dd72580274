#!/usr/bin/env bash
# An include that runs up a floor fails twice: the layer check names it, and
# the compiler, given the include folders the build gives that layer's
# library, finds no such file. Each case plants one file with one include in
# a layer's folder. The same file compiles against the whole tree, so it is
# the layer's include folders alone that refuse it; an include the layer may
# make compiles with them.
# Usage: layer_roots_test.sh <check-layers.sh> <source root> <c++ compiler> <layer|include folders (: between)>...
set -uo pipefail
check=$1
src=$2
cxx=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The include folders of each library, as the build gives them.
declare -A dirs=()
for arg in "$@"; do
  dirs[${arg%%|*}]=${arg#*|}
done

# library | its folder | an include it may not make | one it may make
cases=(
  'platform|platform|kitfiles/config.h|platform/heap.h'
  'kitfiles|kitfiles|kit/kit.h|platform/heap.h'
  'kit|kit|tables/commands.h|kitfiles/config.h'
  'kit|kit/terminal|app/app_proc.h|kit/kit.h'
  'tables|tables|disks/driver_state.h|kit/kit.h'
  'disks|disks|tools/dos_tools.h|tables/commands.h'
  'tools|tools|disks/driver_state.h|tables/commands.h'
  'app|app|rawrite/target.h|disks/driver_state.h'
  'rawrite_parts|rawrite|kit/kit.h|platform/heap.h'
  'helpcompiler|helpc|platform/heap.h|helpc/help_source.h'
)

compile() {  # <file> <include folders, : between>
  local flags=() dir
  IFS=: read -ra list <<<"$2"
  for dir in "${list[@]}"; do [ -n "$dir" ] && flags+=("-I$dir"); done
  "$cxx" -std=c++20 -fsyntax-only "${flags[@]}" "$1" 2>&1
}

n=0
for case in "${cases[@]}"; do
  IFS='|' read -r lib folder upward allowed <<<"$case"
  n=$((n + 1))
  [ -n "${dirs[$lib]:-}" ] || { fail "no include folders given for $lib"; continue; }
  tree="$scratch/tree$n"
  mkdir -p "$tree/$folder"
  planted="$tree/$folder/planted_upward.cpp"
  printf '#include "%s"\n' "$upward" >"$planted"

  out=$(bash "$check" "$tree" 2>&1) && fail "check-layers passed $folder including $upward"
  [[ $out == *"$folder/planted_upward.cpp:1:"* ]] || fail "check-layers did not name $folder/planted_upward.cpp:1: $out"

  out=$(compile "$planted" "${dirs[$lib]}") && fail "$lib compiled $folder including $upward"
  [[ $out == *"$upward"*"No such file"* ]] || fail "$lib refused $upward for another reason: $out"
  out=$(compile "$planted" "$src") || fail "$upward does not compile against the whole tree: $out"

  printf '#include "%s"\n' "$allowed" >"$planted"
  out=$(compile "$planted" "${dirs[$lib]}") || fail "$lib did not compile $folder including $allowed: $out"
done
[ $failures -gt 0 ] && exit 1
echo "each of $n planted upward includes fails the layer check and the layer's compile"
