#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the upstream tarball of a commit, as a release publishes it and as Debian's source
# package takes it: git archive of the commit, under velmora-VERSION/, without debian/
# (.gitattributes), compressed with xz. VERSION is the commit's project(VERSION).
#   scripts/orig-tarball.sh [COMMIT] [OUT_DIR]
# COMMIT (default HEAD) may be any tree-ish; "WORKTREE" takes the work tree as it is (tracked
# files and new ones not ignored), for trying a change before it is committed. OUT_DIR
# (default ..) receives velmora_VERSION.orig.tar.xz; its name is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-HEAD}
out=${2:-..}

if [ "$commit" = WORKTREE ]; then
    # The work tree as a tree object, through an index of our own: the checkout, its index
    # and its refs stay as they are.
    index=$(mktemp)
    trap 'rm -f "$index"' EXIT
    cp "$(git rev-parse --git-path index)" "$index"
    GIT_INDEX_FILE=$index git add -A -- .
    commit=$(GIT_INDEX_FILE=$index git write-tree)
fi
version=$(git show "$commit:CMakeLists.txt" |
    sed -n 's/^project(Velmora VERSION \([^ ]*\) .*/\1/p')
[ -n "$version" ] || { echo "orig-tarball: no project(VERSION) in $commit" >&2; exit 1; }
tarball="$out/velmora_$version.orig.tar.xz"
mkdir -p "$out"
git archive --format=tar --prefix="velmora-$version/" "$commit" | xz -6 -T1 >"$tarball.part"
mv "$tarball.part" "$tarball"
echo "$tarball"
