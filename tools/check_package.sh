#!/bin/sh
# Builds the Debian package and tries it on a fresh Debian 12 system: a minimal
# debootstrap chroot, where `apt-get install ./pallomar_….deb` must pull in every
# dependency (recommends left out), `velmar` must answer `uci`, and the installed
# `pallomar`, started from the player's home through the desktop entry's Exec line on
# the offscreen desktop, must show the face, play 1. e4 into the state folder's
# ZEPCHESS.LOG and show its texts in Russian and in English. Every frame it saves must
# be the frame the same package draws on this machine. Last, the program opens a real
# window under Xvfb in the chroot and that screen is saved too.
#
# Needs root and the network; not part of ./test.sh or CI.
#   sudo tools/check_package.sh [BUILD_FOLDER]      (build/ by default)
# MIRROR=URL picks the Debian mirror (by default the one this machine's apt uses),
# KEEP_CHROOT=1 leaves the chroot in place, XVFB=0 leaves out the real window.
# The pictures are left in BUILD_FOLDER/package-check/ to be looked at.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" 2>/dev/null && pwd || echo "${1:-$here/build}")
jobs=${JOBS:-$(nproc)}
out=$build/package-check

fail() { echo "check_package: $*" >&2; exit 1; }
step() { echo "== $*"; }

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot)"
for tool in debootstrap cmake dpkg-deb; do
    command -v "$tool" >/dev/null 2>&1 || fail "no $tool (apt-get install $tool)"
done

# The mirror of this machine's bookworm sources, from either form of apt's files.
host_mirror() {
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
                 uri = ""; suites = ""; deb = 0
                 for (i = 1; i <= NF; ++i) {
                     if ($i ~ /^Types:/ && ($i " ") ~ /[ \t]deb[ \t]/) deb = 1
                     if ($i ~ /^URIs:/) { split($i, u, /[ \t]+/); uri = u[2] }
                     if ($i ~ /^Suites:/) suites = $i " "
                 }
                 if (deb && uri != "" && suites ~ /[ \t]bookworm[ \t]/) { print uri; exit }
             }' "$file"
    done
    grep -hs '^deb[ \t]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
        awk '$0 !~ /\[/ && $3 == "bookworm" { print $2 } $0 ~ /\[/ { for (i = 2; i < NF; ++i)
             if ($i ~ /\]$/ && $(i + 2) == "bookworm") print $(i + 1) }'
}
mirror=${MIRROR:-$(host_mirror | head -n 1)}

step "building the package in $build"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target package >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/pallomar_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"
echo "$deb: $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
if command -v lintian >/dev/null 2>&1; then
    step "lintian"
    lintian --fail-on error "$deb" || fail "lintian found errors"
fi

rm -rf "$out"
mkdir -p "$out"
root=$(mktemp -d /tmp/pallomar-chroot.XXXXXX)
chmod 755 "$root"  # the root folder of the system in it
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
    if [ "${KEEP_CHROOT:-0}" = 1 ]; then
        echo "the chroot stays in $root"
    elif ! grep -q " $root/" /proc/mounts; then
        rm -rf "$root"
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

step "a minimal Debian 12 in $root (from ${mirror:-the default mirror})"
debootstrap --variant=minbase bookworm "$root" $mirror >"$out/debootstrap.log" 2>&1 ||
    fail "debootstrap failed, see $out/debootstrap.log"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" "$@"; }

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root sh -c "export DEBIAN_FRONTEND=noninteractive; apt-get update -q &&
    apt-get install -y -q --no-install-recommends /tmp/$(basename "$deb")" >"$out/apt.log" 2>&1 ||
    fail "the package did not install, see $out/apt.log"
in_root dpkg-query -W -f '${Status}\n' pallomar | grep -qx 'install ok installed' ||
    fail "the package is not installed"
in_root apt-get check -q >/dev/null || fail "broken dependencies after the install"
sed -n 's/.* \([0-9]*\) newly installed.*/\1 packages installed/p' "$out/apt.log"

step "velmar answers uci"
printf 'uci\nisready\nquit\n' | timeout 30 chroot "$root" /usr/games/velmar >"$out/velmar.log" ||
    fail "velmar failed, see $out/velmar.log"
grep -qx uciok "$out/velmar.log" || fail "velmar gave no uciok, see $out/velmar.log"
grep -qx readyok "$out/velmar.log" || fail "velmar gave no readyok, see $out/velmar.log"

# The program as the menu starts it: the desktop entry's Exec line, field codes left
# out, run by the shell in the player's home.
in_root useradd -m -s /bin/sh player
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/pallomar.desktop" | head -n 1 |
    sed 's/ %[fFuUick]//g')
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
echo "Exec=$exec_line"

# The same package unpacked here, to draw the frames the chroot's must equal.
dpkg-deb -x "$deb" "$out/unpacked"
mkdir -p "$root/tmp/check" "$out/here"
chmod 1777 "$root/tmp/check"

# run NAME LANG SCRIPT-STEPS: the program on the offscreen desktop, in the chroot from
# a fresh home (the frames in $out/NAME-*.png) and here from an empty folder (in
# $out/here/); it ends once the script's last step, a screenshot "end", is taken.
run() {
    name=$1 lang=$2 steps=$3
    rm -rf "$root/home/player"
    in_root sh -c 'cp -r /etc/skel /home/player && chown -R player:player /home/player'
    # The script for a program that sees FOLDER, written into that folder as seen here.
    write_script() {
        printf '%s\nscreenshot %s/end.png\n' "$(printf '%s\n' "$steps" | sed "s|@|$1/$name-|")" \
            "$1" >"$2/$name.script"
        rm -f "$2/end.png"
    }
    write_script /tmp/check "$root/tmp/check"
    write_script "$out/here" "$out/here"
    chroot --userspec=player:player "$root" env -i HOME=/home/player LANG="$lang" \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
        PALLOMAR_BACKEND=offscreen PALLOMAR_DESKTOP_SIZE=1024x768 \
        PALLOMAR_OFFSCREEN_SCRIPT="/tmp/check/$name.script" \
        sh -c "cd && exec $exec_line" >"$out/$name.log" 2>&1 &
    pid=$!
    scratch=$(mktemp -d)
    mkdir "$scratch/start"
    (cd "$scratch/start" && exec env -i HOME="$scratch/home" LANG="$lang" PATH=/usr/bin:/bin \
        XDG_DATA_DIRS="$scratch/none" PALLOMAR_BACKEND=offscreen PALLOMAR_DESKTOP_SIZE=1024x768 \
        PALLOMAR_OFFSCREEN_SCRIPT="$out/here/$name.script" "$out/unpacked/usr/games/pallomar") \
        >"$out/here/$name.log" 2>&1 &
    here_pid=$!
    i=0
    while [ ! -f "$root/tmp/check/end.png" ] || [ ! -f "$out/here/end.png" ]; do
        i=$((i + 1))
        [ $i -lt 600 ] || { kill $pid $here_pid; fail "$name: the script did not end, see $out/$name.log"; }
        sleep 0.1
    done
    kill $pid $here_pid 2>/dev/null || true
    wait $pid $here_pid 2>/dev/null || true
    rm -rf "$scratch"
    for shot in "$root"/tmp/check/"$name"-*.png; do
        cp "$shot" "$out/"
        cmp -s "$shot" "$out/here/$(basename "$shot")" ||
            fail "$(basename "$shot") differs from the frame drawn here (see $out and $out/here)"
    done
    if [ -s "$out/$name.log" ]; then
        echo "$name: the program said:"
        sed 's/^/  /' "$out/$name.log"
    fi
}

# The squares on the default desktop (1024x768): e2 and e4; the sound button.
step "the face and 1. e4 (LANG=C)"
run game C "screenshot @face.png
move 540 487
down 540 487
move 540 431
move 540 375
up 540 375
wait 3000
screenshot @e4.png"
home=$root/home/player
log=$home/.local/state/pallomar/ZEPCHESS.LOG
[ -f "$log" ] || fail "no ZEPCHESS.LOG in ~/.local/state/pallomar"
cp "$log" "$out/ZEPCHESS.LOG"
grep -q '^1\. e4' "$log" || fail "1. e4 is not in the log, see $out/ZEPCHESS.LOG"
grep -q '(book)' "$log" || fail "the computer's answer is not in the log, see $out/ZEPCHESS.LOG"
[ "$(stat -c %a "$home/.local/state/pallomar")" = 700 ] || fail "the state folder is not private"
[ ! -e "$home/ZEPCHESS.LOG" ] || fail "ZEPCHESS.LOG was written into the home folder"
sed 's/^/  /' "$log"

for lang in ru_RU.UTF-8 C; do
    step "the sound button's message (LANG=$lang)"
    run "sound-$lang" "$lang" "move 189 269
down 189 269
up 189 269
wait 300
screenshot @shown.png"
done
! cmp -s "$out/sound-ru_RU.UTF-8-shown.png" "$out/sound-C-shown.png" ||
    fail "the message is the same in Russian and in English"

if [ "${XVFB:-1}" = 1 ]; then
    step "a real window under Xvfb"
    in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb' \
        >>"$out/apt.log" 2>&1 || fail "xvfb did not install, see $out/apt.log"
    mkdir -p "$root/tmp/fb"
    # Xvfb picks a free display and names it on the pipe.
    rm -f "$out/display"
    mkfifo "$out/display"
    chroot "$root" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -fbdir /tmp/fb \
        3>"$out/display" >"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    display=$(head -n 1 "$out/display")
    rm -f "$out/display"
    [ -n "$display" ] || fail "Xvfb did not start, see $out/xvfb.log"
    chroot --userspec=player:player "$root" env -i HOME=/home/player LANG=C DISPLAY=":$display" \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
        sh -c "cd && exec $exec_line" >"$out/window.log" 2>&1 &
    pid=$!
    sleep 8
    kill -0 $pid 2>/dev/null || fail "the program ended in its window, see $out/window.log"
    cp "$root/tmp/fb/Xvfb_screen0" "$out/window.xwd"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if command -v convert >/dev/null 2>&1; then
        convert "xwd:$out/window.xwd" "$out/window.png" && rm "$out/window.xwd"
    elif command -v xwdtopnm >/dev/null 2>&1 && command -v pnmtopng >/dev/null 2>&1; then
        xwdtopnm "$out/window.xwd" 2>/dev/null | pnmtopng >"$out/window.png" && rm "$out/window.xwd"
    fi
fi

step "all passed; the pictures are in $out"
