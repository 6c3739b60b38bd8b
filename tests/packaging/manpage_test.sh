#!/usr/bin/env bash
# The manual page renders without a warning, both from the source and as installed, and
# documents every command, alias and option that the program's help shows, every place
# of the configuration file, every environment variable and every exit status.
# Usage: manpage_test.sh SOURCE_PAGE INSTALLED_PAGE PROGRAM
set -uo pipefail
source_page=$1
installed_page=$2
program=$3
here=$(dirname "$0")
source "$here/common.sh"

warnings=$(groff -man -Tutf8 -ww -z "$source_page" 2>&1)
[[ -z $warnings ]] || fail "groff warns about $source_page:"$'\n'"$warnings"
[[ -f $installed_page ]] || { echo "FAIL: $installed_page is not installed"; exit 1; }
# man -l reads the installed, compressed page as a user's man does; a wide page keeps
# words from being hyphenated across lines.
warnings_file=$work/warnings
text=$(MANWIDTH=250 man --warnings=w -l "$installed_page" 2>"$warnings_file" | col -bx)
[[ -s $warnings_file ]] && fail "man warns: $(cat "$warnings_file")"

has() { grep -q -F -- "$1" <<<"$text"; }
has_word() { grep -q -w -F -- "$1" <<<"$text"; }

for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -q -x -- "$section" <<<"$text" || fail "no section $section"
done

names=$(bash "$here/help_names.sh" "$program") || { echo "FAIL: cannot read the program's help"; exit 1; }
((${#names} > 0)) || { echo "FAIL: the program's help shows no names"; exit 1; }
while read -r kind name command; do
  case $kind in
    command) has_word "$name" || fail "the command $name is not documented" ;;
    # Commands are documented as "version, v".
    alias) has "$command, $name" || fail "the alias $name of $command is not documented" ;;
    global | push | watch) has_word "$name" || fail "the option $name is not documented" ;;
    # "verb app list", "verb-option app/list --json"
    verb) has_word "$command" || fail "the command $name $command is not documented" ;;
    verb-option) has_word "$command" || fail "the option $command of $name is not documented" ;;
  esac
done <<<"$names"

for needle in ./cli.json "~/.clarid/cli.json" /etc/clarid/cli.json 0600 \
    HOME CLARID_URL CLARID_TOKEN DEBUG CLARID_DEBUG SSL_CERT_FILE SSL_CERT_DIR http_proxy \
    https_proxy no_proxy crontab X-Clarid-Key CLARID_CLIENT_TOKEN CLARID_MESSAGE CLARID_TITLE \
    CLARID_USER CLARID_PASSWORD \
    CLARID_PRIORITY CLARID_APPID CLARID_ID CLARID_DATE; do
  has_word "$needle" || fail "$needle is not mentioned"
done
exit_statuses=$(sed -n '/^EXIT STATUS$/,/^[A-Z]/p' <<<"$text" | awk '$1 ~ /^[0-9]+$/ {print $1}' | paste -sd ' ')
[[ $exit_statuses == "0 1 3" ]] || fail "EXIT STATUS lists [$exit_statuses], expected [0 1 3]"

# Each variable has one entry in ENVIRONMENT: the names of the entries' tags (the line
# after each .TP), none twice.
repeated=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$source_page" | awk 'tag {print; tag = 0} /^\.TP/ {tag = 1}' |
  grep -o -E '\b[A-Za-z_]+[A-Z_][A-Za-z_]*\b' | grep -v -x -E 'B|BR|I|IR' | sort | uniq -d | paste -sd ' ')
[[ -z $repeated ]] || fail "ENVIRONMENT lists $repeated more than once"

# Each example is a paragraph of its own: an indented block (.RS ... .RE) ends its
# paragraph, so what follows starts a new one.
run_on=$(sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$source_page" | awk 'after && !/^\.(PP|SH)/ {print; exit} {after = /^\.RE/}')
[[ -z $run_on ]] || fail "in EXAMPLES, an example runs on after its block: $run_on"

# The page is dated with its release: the date of the first changelog entry of the
# version it names.
changelog=$(dirname "$source_page")/../debian/changelog
read -r page_date page_version < <(sed -n 's/^\.TH [^ ]* [^ ]* "\([^"]*\)" "clarid \([^"]*\)".*/\1 \2/p' "$source_page")
released=$(dpkg-parsechangelog -l "$changelog" --format rfc822 --all 2>/dev/null |
  awk -v v="$page_version" '/^Version: / {ours = $2 == v || index($2, v "-") == 1}
    /^Timestamp: / && ours {t = $2} END {print t}')
if [[ -z $released ]]; then
  fail "debian/changelog has no entry of version $page_version, which the page names"
elif [[ $(date -u -d "@$released" +%F) != "$page_date" ]]; then
  fail "the page is dated $page_date, its release $page_version $(date -u -d "@$released" +%F)"
fi

((failures == 0)) || { echo "$failures problem(s) with the manual page"; exit 1; }
echo "manual page: renders cleanly and documents what the program shows"
