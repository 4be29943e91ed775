#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo. Any message of either
# validator fails the test, hints and pedantic notes included, except the ones
# listed here with the reason they stand.
# Usage: validate_desktop_files.sh DESKTOP-ENTRY METAINFO
set -uo pipefail
desktop=$1
metainfo=$2

accepted=(
    # Reverse-DNS ids keep the application's own capital (as org.gnome.TextEditor
    # does); the desktop entry, the icon and setDesktopFileName all use this one.
    'P: cid-contains-uppercase-letter'
    # AppStream 0.16 (Debian 12) predates the developer element, which 1.0 reads in
    # place of the deprecated developer_name; 0.16 passes the file and notes the tag.
    'I: unknown-tag developer'
)

failed=0
report() { # tool, its exit status, its messages (one a line)
    local tool=$1 status=$2 messages=$3 line accepted_line ok
    if ((status != 0)); then
        echo "FAIL: $tool exited with $status"
        failed=1
    fi
    while IFS= read -r line; do
        [[ -z $line ]] && continue
        ok=0
        for accepted_line in "${accepted[@]}"; do
            [[ $line == "$accepted_line" ]] && ok=1
        done
        if ((ok)); then
            echo "accepted: $line"
        else
            echo "FAIL: $tool: $line"
            failed=1
        fi
    done <<<"$messages"
}

out=$(desktop-file-validate "$desktop" 2>&1)
status=$?
echo "desktop-file-validate $desktop:"
printf '%s\n' "$out"
report desktop-file-validate $status "${out//"$desktop: "/}"

# The YAML report names each issue by severity and tag (with its hint, such as the
# unknown tag's name), which stay put when the wording of an explanation changes;
# --strict fails on anything above pedantic.
out=$(appstreamcli validate --no-net --strict --pedantic --format yaml "$metainfo" 2>&1)
status=$?
echo "appstreamcli validate --no-net --strict --pedantic $metainfo:"
printf '%s\n' "$out"
issues=$(printf '%s\n' "$out" | awk '
    function flush() { if (tag != "") print substr(toupper(severity), 1, 1) ": " tag (tag == "unknown-tag" ? " " hint : "") }
    /^- tag: / { flush(); tag = $3; severity = ""; hint = "" }
    /^  severity: / { severity = $2 }
    /^  hint: / { hint = $2 }
    /^[^ -]/ { flush(); tag = "" }
    END { flush() }')
report appstreamcli $status "$issues"
grep -qx 'Passed: yes' <<<"$out" || { echo "FAIL: appstreamcli did not pass the file"; failed=1; }

exit $failed
