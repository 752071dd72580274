#!/usr/bin/env bash
# What README.md and docs/layers.md say that a command can check, checked:
# the paths they name exist, each program folder is the library they say, the
# files that include app/ and the program's way into the kit are the ones
# named, every fuzz target has its seed corpus, every test folder is named in
# the layer doc, and the commands they give name scripts that parse and
# programs that the build makes.
# Usage: docs_test.sh <source root> <build dir>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd) || exit 2
cd "$src" || exit 2
docs=(README.md docs/layers.md)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Paths in backticks under the tree's own folders (placeholders skipped).
roots='app|disks|tools|tables|kit|kitfiles|platform|rawrite|helpc|help|man|packaging|docs|tests|fuzz|bench|scripts|sample-cd'
while IFS= read -r path; do
  case $path in *'<'*) continue ;; esac
  if [[ $path == *'*'* ]]; then
    compgen -G "$path" >/dev/null || fail "no file matches $path"
  elif [ ! -e "$path" ]; then
    fail "$path is named but not there"
  fi
done < <(grep -ohE '`[^` ]+`' "${docs[@]}" | tr -d '`' | grep -E "^($roots)/" | sed -E 's/[,.:;]+$//' | sort -u)

# Each program folder is a library of its name; rawrite and helpc are named.
for lib in platform kitfiles kit tables disks tools app rawrite/rawrite_parts helpc/helpcompiler; do
  file="$build/$(dirname "$lib")/lib$(basename "$lib").a"
  [ -f "${file/\/.\//\/}" ] || fail "the library $lib is not built as $file"
done

# The files that include app/ from outside it are all named in the layer doc.
while IFS= read -r file; do
  grep -q "\`$file\`" docs/layers.md || fail "$file includes app/ but docs/layers.md does not say so"
done < <(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"app/' --include='*.cpp' --include='*.h' \
           disks tools tables kit kitfiles platform rawrite helpc tests fuzz bench | sort)

# Program code reaches the kit through kit/kit.h, the kit's files only where named.
while IFS= read -r hit; do
  fail "program code includes more of the kit than kit/kit.h: $hit"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"kit/' tables disks tools app | grep -v '"kit/kit.h"')
while IFS= read -r file; do
  grep -q "\`$file\`" docs/layers.md || fail "$file includes kitfiles/ but docs/layers.md does not say so"
done < <(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"kitfiles/' tables disks tools app | sort)

# Every fuzz target has a seed corpus, and every corpus its target.
for target in fuzz/fuzz_*.cpp; do
  name=$(basename "$target" .cpp)
  [ -n "$(ls -A "fuzz/corpus/$name" 2>/dev/null)" ] || fail "$name has no seed corpus in fuzz/corpus/$name/"
done
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  [ -f "fuzz/$name.cpp" ] || fail "fuzz/corpus/$name/ belongs to no target"
done

# Every test folder is named in the layer doc's account of the tests.
while IFS= read -r dir; do
  grep -qE "(^|[ \`])$dir/([ \`]|$)" docs/layers.md || fail "$dir/ is not named in docs/layers.md"
done < <(find tests -mindepth 1 -type d \( -name CMakeFiles -prune -o -print \) | sort)

# The commands in the docs' code blocks: scripts that parse, programs the
# build makes, the fuzz targets and corpora they name.
while IFS= read -r line; do
  set -- $line
  case $1 in
    bash)
      [ -f "$2" ] || { fail "'$line' runs $2, which is not there"; continue; }
      bash -n "$2" || fail "'$line': $2 does not parse" ;;
    build/bench/*)
      # A build without benchmarks has only their recipe to show.
      if [ -d "$build/bench" ]; then
        [ -x "$build/${1#build/}" ] || fail "'$line': the build makes no $1"
      else
        grep -q "add_executable($(basename "$1") " bench/CMakeLists.txt || fail "'$line': bench/ makes no $1"
      fi ;;
    build/tests/*)
      [ -x "$build/${1#build/}" ] || fail "'$line': the build makes no $1" ;;
    build-fuzz/fuzz/*)
      [ -f "fuzz/$(basename "$1").cpp" ] || fail "'$line': no fuzz target $(basename "$1")" ;;
    cp)
      [ -d "$3" ] || fail "'$line': $3 is not there" ;;
  esac
done < <(grep -hE '^    (bash |build/|build-fuzz/|cp )' "${docs[@]}" | sed -E 's/#.*//; s/^ +//')
grep -q '^    build/bench/' README.md || fail "README.md gives no benchmark command"

if [ $failures -gt 0 ]; then
  echo "$failures statement(s) of the docs are not so"
  exit 1
fi
echo "the docs say what is so"
