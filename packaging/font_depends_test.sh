#!/bin/sh
# The package depends on every face the program draws its texts with: each family the
# text layer puts in place of a requested one, or falls back to (FONT_SOURCE's table
# and its fallback), is looked up with fontconfig here, and the Debian package that
# holds the file fontconfig picks must be in DEPENDS (the package's Depends line).
# Without it a fresh system draws the face in another font, with other widths.
# Skips (77) where fontconfig or dpkg is not there.
# Usage: font_depends_test.sh FONT_SOURCE DEPENDS
set -eu
source=$1 depends=$2

for tool in fc-match dpkg-query; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: not checked"; exit 77; }
done

families=$(sed -n -e 's/^ *{"[^"]*", "\([^"]*\)"},$/\1/p' \
                  -e 's/.*MatchFace("\([^"]*\)".*/\1/p' "$source" | sort -u)
if [ -z "$families" ]; then
    echo "no families found in $source: the table's form changed, mend this test"
    exit 1
fi

# The package names of DEPENDS, alternatives included, without their versions.
names=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/^ *//; s/ *$//')

# Families hold spaces: read them line by line.
printf '%s\n' "$families" | {
    failed=0
    while IFS= read -r family; do
        picked=$(fc-match -f '%{family[0]}\n%{file}\n' "$family")
        name=$(printf '%s\n' "$picked" | sed -n 1p)
        file=$(printf '%s\n' "$picked" | sed -n 2p)
        if [ "$name" != "$family" ]; then
            echo "\"$family\" is not installed here (fontconfig gives \"$name\"): run tools/setup.sh"
            failed=1
            continue
        fi
        package=$(dpkg-query -S "$file" 2>/dev/null | sed -n '1s/:.*//p')
        if [ -z "$package" ]; then
            echo "\"$family\" comes from $file, which no Debian package holds"
            failed=1
        elif ! printf '%s\n' "$names" | grep -qx "$package"; then
            echo "\"$family\" comes from $package ($file), which is not in Depends: $depends"
            failed=1
        else
            echo "\"$family\": $package"
        fi
    done
    exit $failed
}
