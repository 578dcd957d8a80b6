#!/bin/bash
# The HTML export in headless Chromium: the index lists the keys in key order, the entry pages
# keep the descriptions' formatting and show the pictures.
# Usage: browser_test.sh PATH/TO/cdstool FIXTURES
set -u
CDSTOOL=$(realpath "${1:?path to cdstool}")
FIXTURES=$(realpath "${2:?fixture folder}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/xdg" HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME"
cd "$WORK" || exit 1

failures=0
checks=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { checks=$((checks + 1)); eval "$1" || fail "$2"; }

CHROMIUM=$(command -v chromium || command -v chromium-browser)
if [ -z "$CHROMIUM" ]; then
    echo "FAIL: chromium is not on PATH (scripts/install-deps installs it)" >&2
    exit 1
fi
browser() {
    local flags=(--headless --disable-gpu --no-first-run --disable-background-networking
        --disable-component-update --disable-sync --user-data-dir="$WORK/profile-$RANDOM")
    [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
    timeout 120 "$CHROMIUM" "${flags[@]}" "$@" 2>>"$WORK/chromium.log"
}

cp -r "$FIXTURES/words.tsv" "$FIXTURES/zizkov.png" .
printf 'cukr\tsladký\nčaj\t<p><span style="color:#ff0000;font-size:40pt"><b>ČERVENÝ ČAJ</b></span></p>\nhora\tvysoká\nchata\tna horách\nauto\tjede\n' >>words.tsv
"$CDSTOOL" import c.cds words.tsv >/dev/null || fail "import"
"$CDSTOOL" export c.cds site --format html || fail "export"
keys=$("$CDSTOOL" keys c.cds)

browser --dump-dom "file://$WORK/site/index.html" >index.dom
# Every link of the key list, in the order the page shows them.
shown=$(grep -o '<li><a href="[^"]*">[^<]*</a></li>' index.dom | sed 's/.*">\(.*\)<\/a><\/li>/\1/')
check '[ "$shown" = "$keys" ]' "index order [$shown] is not the key order [$keys]"
check 'grep -q "^<html lang=\"cs\">" index.dom' "index has no lang=cs"
check '! grep -qi "<script" site/*.html' "a page holds a script"
check 'grep -q "<!DOCTYPE html>" site/index.html' "no HTML5 doctype"
# The Czech letters: Č after C, Ch after H.
letters=$(grep -o '<nav>.*</nav>' index.dom | head -1 | sed 's/<[^>]*>/ /g' | tr -s ' ')
check '[ "$letters" = " A C Č H Ch Ř Ž " ]' "letter index [$letters]"

# The page of Ř: formatting kept.
page=$(grep -o 'href="letter-[0-9a-f-]*\.html#e[0-9]*">řitní' index.dom | sed 's/href="\([^#]*\)#.*/\1/')
browser --dump-dom "file://$WORK/site/$page" >r.dom
check 'grep -q "<b>tučně</b>" r.dom' "bold lost: $(grep -o '<article.*' r.dom | head -3)"
check 'grep -q "<i>kurzíva</i>" r.dom' "italic lost"
check 'grep -q "color:#ff0000" r.dom' "colour lost"

# The page of Č in a screenshot: large red bold text.
browser --screenshot="$WORK/c.png" --window-size=800,600 "file://$WORK/site/letter-10c.html" >/dev/null
red=$(convert c.png -fuzz 12% -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' \
    -colorspace gray -format '%[fx:int(mean*w*h)]' info:)
check '[ "${red:-0}" -gt 500 ]' "the red text shows as $red red pixels"
# The page of Ž: its green picture shows whole (24 x 16 pixels).
browser --screenshot="$WORK/z.png" --window-size=800,600 "file://$WORK/site/letter-17d.html" >/dev/null
green=$(convert z.png -fill black +opaque '#00c000' -fill white -opaque '#00c000' \
    -colorspace gray -format '%[fx:int(mean*w*h)]' info:)
check '[ "${green:-0}" -ge 384 ]' "the picture shows as $green green pixels"
check '[ -f site/pictures/e$(echo "$keys" | grep -n Žižkov | cut -d: -f1 | xargs -I{} expr {} - 1).png ]' \
    "no PNG picture beside the pages"

[ -n "${ZB_SCREENSHOT:-}" ] && cp z.png "$ZB_SCREENSHOT"
echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
