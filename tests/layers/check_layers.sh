#!/usr/bin/env bash
# The include rules of the source tree, checked on every #include line of src/:
#
#   1. Dependencies point down. Each folder has a level; a file may include its own folder and
#      any folder of a lower level, never a folder of a higher level:
#        0 platform   1 foundation   2 ui, plugs   3 app   4 tv, assistant, screens/*
#      and src/main.cpp (level 5) may include everything. Two folders of the same level may
#      not include each other either (ui and plugs; the subsystems reach each other through
#      the application object).
#   2. Only src/platform talks to the operating system: SDL, Cairo, Pango, GLib, fontconfig,
#      the image codecs, libcurl, OpenSSL, CUPS and the POSIX network and file-system headers
#      are included nowhere else.
#
# Usage: check_layers.sh SRC_DIR. Prints one line per fault and exits 1 when there is any.
set -euo pipefail

src=${1:?usage: check_layers.sh SRC_DIR}
src=${src%/}
[[ -d $src ]] || { echo "no such folder: $src" >&2; exit 2; }

# Level of a path relative to src/ ("" for a file at the top, which is main.cpp), in $level.
# (Set in a variable rather than printed: a command substitution per include line forks
# thousands of times.)
level_of() {
    case $1 in
        platform/*) level=0 ;;
        foundation/*) level=1 ;;
        ui/* | plugs/*) level=2 ;;
        app/*) level=3 ;;
        tv/* | assistant/*) level=4 ;;
        screens/*/*) level=4 ;;
        */*) level=9 ;;  # a folder nobody placed yet
        *) level=5 ;;
    esac
}

# The folder a path belongs to, in $folder: "screens/fnb" for screens/fnb/x.h, "app" for app/x.h.
folder_of() {
    case $1 in
        screens/*/*) local rest=${1#screens/}; folder="screens/${rest%%/*}" ;;
        */*) folder="${1%%/*}" ;;
        *) folder="" ;;
    esac
}

# Headers that belong to the operating-system layer alone.
os_header='^(SDL2?/|SDL[._]|cairo|pango|glib|gio/|gobject/|fontconfig/|ft2build|freetype/|png\.h|jpeglib\.h|webp/|curl/|openssl/|cups/|sys/socket\.h|sys/un\.h|sys/stat\.h|sys/types\.h|sys/file\.h|sys/mman\.h|sys/wait\.h|sys/ioctl\.h|sys/select\.h|sys/time\.h|sys/resource\.h|netinet/|arpa/|netdb\.h|net/|ifaddrs\.h|poll\.h|fcntl\.h|unistd\.h|dirent\.h|pwd\.h|spawn\.h|dlfcn\.h|pthread\.h|semaphore\.h|termios\.h|linux/)'

faults=0
files=()
while IFS= read -r -d '' file; do files+=("$file"); done \
    < <(find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)
for file in "${files[@]}"; do
    rel=${file#"$src"/}
    level_of "$rel"
    if [[ $level == 9 ]]; then
        echo "$rel: folder without a layer (add it to tests/layers/check_layers.sh)"
        faults=$((faults + 1))
    fi
done
# Only the include lines are read by bash (grep hands them over with file and line number):
# looping over every line of the tree in bash took most of a minute.
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"<])([^\">]+)[\">]'
last_file=""
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    lineno=${rest%%:*}
    line=${rest#*:}
    if [[ $file != "$last_file" ]]; then
        last_file=$file
        rel=${file#"$src"/}
        level_of "$rel"; own_level=$level
        folder_of "$rel"; own_folder=$folder
    fi
    [[ $own_level == 9 ]] && continue
    [[ $line =~ $include_re ]] || continue
    kind=${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}
    if [[ $kind == '<' ]]; then
        if [[ $own_folder != platform && $target =~ $os_header ]]; then
            echo "$rel:$lineno: <$target> outside src/platform"
            faults=$((faults + 1))
        fi
        continue
    fi
    # A quoted include names a path below src/ (or a file next to the includer).
    [[ $target == */* ]] || continue
    folder_of "$target"; target_folder=$folder
    level_of "$target"; target_level=$level
    [[ $target_level == 9 || $target_folder == "$own_folder" ]] && continue
    if ((target_level > own_level)); then
        echo "$rel:$lineno: \"$target\" points up ($own_folder -> $target_folder)"
        faults=$((faults + 1))
    elif ((target_level == own_level)); then
        echo "$rel:$lineno: \"$target\" reaches sideways ($own_folder -> $target_folder)"
        faults=$((faults + 1))
    elif [[ $own_folder != platform && $target_folder == platform && $target == platform/linux/* ]]; then
        echo "$rel:$lineno: \"$target\" reaches into the Linux implementation of the OS layer"
        faults=$((faults + 1))
    fi
done < <(if ((${#files[@]})); then grep -HnE "$include_re" "${files[@]}" || true; fi)

if ((faults > 0)); then
    echo "$faults include fault(s)"
    exit 1
fi
echo "includes point down"
