#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of velmora-cli: sourced into a plain bash, it registers itself and
# offers the commands, each command's options, and file names where a packet goes.
#   completion.sh COMPLETION_SCRIPT
set -euo pipefail
script=$(realpath "$1")
failures=0

# shellcheck source=/dev/null
source "$script"
registered=$(complete -p velmora-cli)
if [[ $registered != "complete -F _velmora_cli velmora-cli" ]]; then
    echo "FAIL: complete -p velmora-cli gives: $registered"
    failures=$((failures + 1))
fi

# Completes the last word of the command line given (one word per argument).
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _velmora_cli
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|'
}

expect() {
    local want=$1
    shift
    local got
    got=$(offered "$@")
    if [[ $got != "$want" ]]; then
        echo "FAIL: [$*] offers '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch kestrove.999 kestrove.mo1 "my packet.tu1"
mkdir kestrove.old

expect "--help|--version|check|export|help|info|merge|purge|search" velmora-cli ""
expect "purge" velmora-cli pu
expect "--version" velmora-cli --v
expect "--dry-run" velmora-cli purge --d
expect "--no-wait" velmora-cli merge --n
expect "--delete-sources" velmora-cli merge --de
expect "--quiet" velmora-cli purge --dry-run --json --q
expect "--help|--json|--text" velmora-cli info --
expect "--help|--json|--quiet" velmora-cli check --
expect "--all|--archive|--delete-sources|--dry-run|--help|--json|--lang|--no-wait|--quiet" velmora-cli merge --
expect "merge" velmora-cli help me
expect "English|Italiano" velmora-cli merge --lang ""
expect "Italiano" velmora-cli purge --lang It
expect "Italiano" velmora-cli purge --lang = It  # --lang=It: bash parts the word at "="
expect "$(date +%F)" velmora-cli purge --today ""
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli merge kes
expect "kestrove.mo1" velmora-cli merge kestrove.999 kestrove.m
expect "my packet.tu1" velmora-cli info my
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli purge --lang Italiano --today 2026-12-14 kes
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli purge --lang = Italiano kes
expect "" velmora-cli purge --yes kestrove.999 ""  # DAYS
# "--" ends the options: no option is offered after it, and every word counts as an operand.
expect "" velmora-cli merge -- --
expect "kestrove.mo1" velmora-cli merge -- kestrove.999 kestrove.m
expect "" velmora-cli purge -- kestrove.999 ""
expect "" velmora-cli info kestrove.999 kes        # one PACKET only
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli check kestrove.999 kes  # several
expect "--keep-marked|--keep-unread" velmora-cli purge --keep
expect "--save-dropped" velmora-cli purge --s
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli purge --save-dropped kes
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli purge --save-dropped a/k.999 kes
expect "--maildir|--mbox" velmora-cli export --m
expect "kestrove.old" velmora-cli export --mbox kes             # a folder for the mailboxes
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli export --mbox mail kes
expect "mbox:" velmora-cli purge --save-dropped a/k.999 --export-dropped mb
expect "--show|--since|--subject" velmora-cli search --s
expect "" velmora-cli search --from ""                          # a pattern, no file
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli search --text modem kes
expect "kestrove.999|kestrove.mo1|kestrove.old" velmora-cli search kestrove.999 kes  # several
expect "" velmora-cli info --text kestrove.999 kes              # one PACKET only
expect "$(date +%F)" velmora-cli search --since ""
expect "" velmora-cli frobnicate ""

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "bash completion: ok"
