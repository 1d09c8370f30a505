#!/usr/bin/env bash
# check_includes.sh [ROOT]: fails when a source file includes a folder its layer may not
# use. The arrows are the table of docs/architecture.md (the block after the line
# "arrows, read by tools/check_includes.sh"): "FOLDER -> FOLDER, ..." uses a folder and
# everything that folder uses in turn; "(not FOLDER)" at the end of a line takes one back.
# A file under tests/X/... or bench/X/... is in the layer of the top folder X (with its
# sub-folders), may drive the offscreen desktop of platform/backend, and may include the
# test helpers of the folders X may use. Only includes with a folder in their path count.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
table=docs/architecture.md

declare -A uses denied closure
layers=()
in_block=0
while IFS= read -r line; do
  if [ $in_block -eq 0 ]; then
    [[ $line == *"arrows, read by tools/check_includes.sh"* ]] && in_block=1
    continue
  fi
  [[ $line == '```'* ]] && { [ $in_block -eq 2 ] && break; in_block=2; continue; }
  [[ $line =~ ^([a-z/_]+)[[:space:]]*(->[[:space:]]*([^\(]*))?(\(not[[:space:]]+([^\)]*)\))? ]] || continue
  layer=${BASH_REMATCH[1]}
  layers+=("$layer")
  uses[$layer]=$(echo "${BASH_REMATCH[3]}" | tr ',' ' ')
  denied[$layer]=$(echo "${BASH_REMATCH[5]}" | tr ',' ' ')
done < "$table"
if [ ${#layers[@]} -eq 0 ]; then
  echo "check_includes: no arrows found in $table" >&2
  exit 2
fi

# Every layer with what it reaches through the arrows.
reach() {
  local layer=$1 seen=" $1 " queue=($1) next
  while [ ${#queue[@]} -gt 0 ]; do
    next=${queue[0]}; queue=("${queue[@]:1}")
    for u in ${uses[$next]:-}; do
      [[ $seen == *" $u "* ]] && continue
      seen+="$u "; queue+=("$u")
    done
  done
  for d in ${denied[$layer]:-}; do seen=${seen// $d / }; done
  echo "$seen"
}
for layer in "${layers[@]}"; do closure[$layer]=$(reach "$layer"); done

# The layer of a path: the longest layer name that is a folder prefix of it.
layer_of() {
  local path=$1 best=""
  for layer in "${layers[@]}"; do
    if [[ $path == "$layer"/* || $path == "$layer" ]] && [ ${#layer} -gt ${#best} ]; then best=$layer; fi
  done
  echo "$best"
}

# Arrows that still point the wrong way, each until the change its reason names.
# None is left; an entry is "FILE HEADER" with a comment naming its reason.
exceptions=()

allowed() {   # allowed FILE_LAYER TARGET_LAYER MIRRORED
  local from=$1 to=$2 mirrored=$3
  [[ ${closure[$from]} == *" $to "* ]] && return 0
  # Tests of a folder also test its sub-folders, and run on the offscreen desktop.
  [ "$mirrored" = 1 ] && [[ $to == "$from"/* || $to == platform/backend ]] && return 0
  return 1
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | grep -v '^build')
fi

status=0
count=0
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  mirrored=0
  home=$file
  case $file in tests/*|bench/*) mirrored=1; home=${file#*/}; home=${home%%/*} ;; esac
  from=$(layer_of "$home")
  [ -n "$from" ] || continue
  while IFS= read -r header; do
    target=$header
    helper=0
    case $header in tests/*) helper=1; target=${header#tests/} ;; esac
    to=$(layer_of "$target")
    [ -n "$to" ] || continue
    count=$((count + 1))
    if [ $helper = 1 ] && [ $mirrored = 0 ]; then
      echo "$file: includes the test helper $header"; status=1; continue
    fi
    [ "$to" = "$from" ] && continue
    allowed "$from" "$to" "$mirrored" && continue
    for e in "${exceptions[@]}"; do
      [ "$e" = "$file $header" ] && continue 2
    done
    echo "$file: includes $header, but $from/ may not use $to/"
    status=1
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done

# An exception that no longer happens is taken out of the list.
for e in "${exceptions[@]}"; do
  read -r file header <<< "$e"
  if [ ! -f "$file" ] || ! grep -q "#include \"$header\"" "$file"; then
    echo "check_includes: the exception \"$e\" is gone; take it out of the list"
    status=1
  fi
done

[ $status -eq 0 ] && echo "check_includes: ${#files[@]} files, $count includes between folders, all along the arrows"
exit $status
