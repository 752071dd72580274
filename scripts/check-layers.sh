#!/usr/bin/env bash
# Refuses an include that runs against the layers (docs/layers.md): every
# #include "..." in the source folders must name a folder of its own layer or
# of a layer below it. Prints each offence as file:line and fails.
# Usage: check-layers.sh [source root]   (default: this checkout)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# Each folder and the folders it may include from (its own first). kit/terminal
# belongs to kit. disks and tools are side by side: neither includes the other.
declare -A allowed=(
  [platform]="platform"
  [kitfiles]="kitfiles platform"
  [kit]="kit kitfiles platform"
  [tables]="tables kit kitfiles platform"
  [disks]="disks tables kit kitfiles platform"
  [tools]="tools tables kit kitfiles platform"
  [app]="app disks tools tables kit kitfiles platform"
  [rawrite]="rawrite platform"
  [helpc]="helpc"
)
order=(platform kitfiles kit tables disks tools app rawrite helpc)

offences=0
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
for layer in "${order[@]}"; do
  [ -d "$layer" ] || continue
  while IFS= read -r -d '' file; do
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
      from=${target%%/*}
      ok=0
      for dir in ${allowed[$layer]}; do
        [ "$from" = "$dir" ] && ok=1
      done
      if [ $ok = 0 ]; then
        echo "$file:$lineno: #include \"$target\" runs against the layers: $layer includes only ${allowed[$layer]// /, }" >&2
        offences=$((offences + 1))
      fi
    done <"$file"
  done < <(find "$layer" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
done

if [ $offences -gt 0 ]; then
  echo "check-layers: $offences include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include runs downward"
