#!/usr/bin/env bash
# Refuses an include that runs against the layers (docs/layers.md): every
# #include "..." in the source folders, the tests, the fuzz targets and the
# benchmarks must name a folder of its own layer or of a layer below it, and
# every test file must sit in a folder that belongs to a layer. Prints each
# offence as file:line and fails.
# Usage: check-layers.sh [source root]   (default: this checkout)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# Each part of the tree and what it may include. A file belongs to the
# longest entry that is its path, its folder or its name without extension.
# disks and tools are side by side: neither includes the other.
# Inside the kit its folders are floors, in this order from the bottom
# (docs/layers.md): each includes its own folder and those below it. The root
# faces kit/kit.h and kit/runtime.h may be included by every floor, so they
# include only the bottom one, kit/terminal. To every layer above, the kit is
# one: it includes any of it.
# Test helpers are named by what they are: fixture (tests/fixture, nothing of
# the program), kitsupport (the kit alone on the scripted terminal, and the
# scripted terminal), appsupport (the whole program in-process), ptysupport
# (the built binary in a pseudo-terminal), childrun (a child process run, tests/rawrite/child_run).
program_all="app disks tools tables kit kitfiles platform rawrite helpc"
declare -A allowed=(
  [platform]="platform"
  [kitfiles]="kitfiles platform"
  [kit]="kit kit/terminal kitfiles platform"
  [kit/terminal]="kit kit/terminal kitfiles platform"
  [kit/core]="kit kit/terminal kit/core kitfiles platform"
  [kit/draw]="kit kit/terminal kit/core kit/draw kitfiles platform"
  [kit/classes]="kit kit/terminal kit/core kit/draw kit/classes kitfiles platform"
  [kit/dialogs]="kit kit/terminal kit/core kit/draw kit/classes kit/dialogs kitfiles platform"
  [kit/help]="kit kit/terminal kit/core kit/draw kit/classes kit/dialogs kit/help kitfiles platform"
  [kit/shell]="kit kit/terminal kit/core kit/draw kit/classes kit/dialogs kit/help kit/shell kitfiles platform"
  [kit/loop]="kit kit/terminal kit/core kit/draw kit/classes kit/dialogs kit/help kit/shell kit/loop kitfiles platform"
  [tables]="tables kit kitfiles platform"
  [disks]="disks tables kit kitfiles platform"
  [tools]="tools tables kit kitfiles platform"
  [app]="app disks tools tables kit kitfiles platform"
  [rawrite]="rawrite platform"
  [helpc]="helpc"

  [tests/fixture]="fixture"
  [tests/support/kit_session]="kitsupport kit kitfiles platform fixture"
  [tests/support/scripted_terminal]="kitsupport kit kitfiles platform"
  [tests/support/scripted_run]="appsupport kitsupport app disks tools tables kit kitfiles platform fixture"
  [tests/support/pty]="ptysupport kit kitfiles platform fixture"
  [tests/platform]="platform fixture"
  [tests/kitfiles]="kitfiles platform helpc fixture"
  [tests/kit]="kit kitfiles platform kitsupport fixture"
  [tests/tables]="tables kit kitfiles platform kitsupport fixture"
  [tests/help]="tables kit kitfiles platform fixture"
  [tests/disks]="disks tables kit kitfiles platform kitsupport fixture"
  [tests/tools]="tools tables kit kitfiles platform kitsupport fixture"
  [tests/app]="appsupport kitsupport app disks tools tables kit kitfiles platform fixture"
  [tests/scenario]="scenario appsupport kitsupport app disks tools tables kit kitfiles platform fixture"
  [tests/sweep]="scenario appsupport kitsupport app disks tools tables kit kitfiles platform fixture"
  [tests/rawrite]="rawrite platform fixture childrun"
  [tests/helpc]="helpc kitfiles platform fixture childrun"
  [tests/pty]="pty ptysupport $program_all fixture childrun"
  [tests/install]="install pty ptysupport $program_all fixture childrun"
  [fuzz]="fuzz $program_all"
  [bench]="bench disks tools tables kit kitfiles platform rawrite helpc kitsupport fixture"
)
roots=(platform kitfiles kit tables disks tools app rawrite helpc tests fuzz bench)

# The part a source file belongs to: the longest key of allowed that is its
# path without extension or a folder above it; empty if none.
part_of() {
  local path=${1%.*} best="" key
  for key in "${!allowed[@]}"; do
    if [[ $path == "$key" || $path == "$key"/* ]] && [ ${#key} -gt ${#best} ]; then
      best=$key
    fi
  done
  printf '%s' "$best"
}

# What an include names: a test helper by its name, else its first folder
# (tests/<area>/ and <area>/ both name the layer <area>). Seen from inside
# the kit, a header of the kit names its floor (kit/<folder>), a root face
# names kit.
named_by() {
  local target=${1#tests/} part=$2
  if [[ ($part == kit || $part == kit/*) && $1 == kit/*/* ]]; then
    local floor=${1#kit/}
    echo "kit/${floor%%/*}"
    return
  fi
  case $target in
    fixture/*) echo fixture ;;
    support/kit_session* | support/scripted_terminal*) echo kitsupport ;;
    support/scripted_run*) echo appsupport ;;
    support/pty/*) echo ptysupport ;;
    rawrite/child_run*) echo childrun ;;
    *) echo "${target%%/*}" ;;
  esac
}

offences=0
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
for top in "${roots[@]}"; do
  [ -d "$top" ] || continue
  while IFS= read -r -d '' file; do
    part=$(part_of "$file")
    if [ -z "$part" ]; then
      echo "$file:1: belongs to no layer: a test folder must be named for the layer it tests" >&2
      offences=$((offences + 1))
      continue
    fi
    lineno=0
    while IFS= read -r line || [ -n "$line" ]; do
      lineno=$((lineno + 1))
      [[ $line =~ $include_re ]] || continue
      target=${BASH_REMATCH[1]}
      case $target in
        ../*) ;;               # leaves its folder: judged below
        */*) ;;
        *) continue ;;          # a header beside the file
      esac
      from=$(named_by "$target" "$part")
      ok=0
      for dir in ${allowed[$part]}; do
        [ "$from" = "$dir" ] && ok=1
      done
      if [ $ok = 0 ]; then
        echo "$file:$lineno: #include \"$target\" runs against the layers: $part includes only ${allowed[$part]// /, }" >&2
        offences=$((offences + 1))
      fi
    done <"$file"
  done < <(find "$top" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
done

if [ $offences -gt 0 ]; then
  echo "check-layers: $offences offence(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include runs downward, every test in its layer's folder"
