#!/bin/bash
# cdstool import, export and search as a user runs them: the fixtures of each input format, a
# StarDict dictionary written by Debian's stardict-tools, round trips, refusals and hostile input.
# Usage: exchange_test.sh PATH/TO/cdstool FIXTURES
set -u
CDSTOOL=$(realpath "${1:?path to cdstool}")
FIXTURES=$(realpath "${2:?fixture folder}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/xdg" HOME="$WORK/home"
mkdir -p "$HOME"
cd "$WORK" || exit 1

failures=0
checks=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect() {
    local want=$1
    shift
    timeout 60 "$CDSTOOL" "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    checks=$((checks + 1))
    out=$(tr -d '\000' <"$WORK/out")
    err=$(cat "$WORK/err")
    [ "$got" = "$want" ] || fail "cdstool $* exited $got, expected $want (stderr: $err)"
}
same() { checks=$((checks + 1)); [ "$1" = "$2" ] || fail "$3: got [$1], expected [$2]"; }
contains() { checks=$((checks + 1)); [[ "$1" == *"$2"* ]] || fail "$3: [$1] lacks [$2]"; }

# TSV: escapes, HTML and a picture beside the file; the collection is created.
expect 0 import t.cds "$FIXTURES/words.tsv"
same "$out" "added 3, replaced 0, skipped 0" "TSV closing line"
expect 0 keys t.cds
same "$out" $'abc\nřitní\nŽižkov' "TSV keys in key order"
expect 0 get t.cds abc --text
same "$out" $'první\tsloupec a zpětné \\ lomítko' "TSV escapes"
expect 0 get t.cds Žižkov --text
same "$out" $'čtvrť Prahy\ndruhý řádek' "TSV line break"
expect 0 get t.cds řitní --rtf
contains "$out" '\b' "HTML bold kept as RTF"
contains "$out" '\red255\green0\blue0' "HTML colour kept as RTF"
expect 0 get t.cds Žižkov --picture
same "$(head -c 2 out)" "BM" "a PNG picture is stored as a bitmap"
expect 0 info t.cds
contains "$out" "records: 3" "one save of three records"

# Equal keys: skipped and reported, or replaced with --replace.
printf 'abc\tnové\nnový\tklíč\n' >again.tsv
expect 1 import t.cds again.tsv
same "$out" "added 1, replaced 0, skipped 1" "equal key skipped"
same "$err" "cdstool: line 1: skipped: the key 'abc' is already in the collection" "equal key report"
expect 0 import t.cds again.tsv --replace
same "$out" "added 0, replaced 2, skipped 0" "--replace"
expect 0 get t.cds abc --text
same "$out" "nové" "replaced description"

# Keys the store cannot hold, bad lines and pictures: each skipped with its line and reason.
long=$(printf 'x%.0s' {1..41})
printf 'ok\tfine\n\tno key\n%s\ttoo long\n日本\tcode page\nbad\xff\tutf8\nonlykey\npic\ttext\tmissing.png\npic2\ttext\twords.tsv\n' "$long" >bad.tsv
cp "$FIXTURES/words.tsv" .
expect 1 import b.cds bad.tsv
same "$out" "added 1, replaced 0, skipped 7" "bad lines counted"
contains "$err" "line 2: skipped: the key is empty" "empty key"
contains "$err" "line 3: skipped: the key '$long' is longer than 40 characters" "long key"
contains "$err" "line 4: skipped: the key '日本' holds characters that Windows-1250 cannot hold" "code page"
contains "$err" "line 5: skipped: the line is not UTF-8" "bad UTF-8"
contains "$err" "line 6: skipped: the line has 1 field(s)" "missing description"
contains "$err" "line 7: skipped: the picture" "missing picture"
contains "$err" "line 8: skipped: the picture words.tsv is not an image that can be read" "not a picture"

# CSV with a header, quotes and a line break inside a field; RTF kept as it is.
expect 0 import c.cds "$FIXTURES/words.csv"
expect 0 get c.cds alfa --text
same "$out" $'první, druhý "citát"\nnový řádek' "CSV quoting"
expect 0 get c.cds beta --rtf
same "$(iconv -f cp1250 -t utf-8 out)" '{\rtf1\ansi \b tučný\b0  text\par}' "RTF stored as it is, in its code page"

# A folder: one entry per text file, Markdown through Qt's reader, the picture beside it.
expect 0 import f.cds "$FIXTURES/notes"
same "$out" "added 4, replaced 0, skipped 0" "folder entries"
expect 0 keys f.cds
same "$out" $'Html\nMarkdown\nRtf\nText' "folder keys"
expect 0 get f.cds Markdown --text
same "$out" $'Nadpis poznámky\nText s tučným slovem a kurzívou.\npoložka\ndalší' "Markdown text"
expect 0 get f.cds Markdown --rtf
contains "$out" '\b ' "Markdown bold"
expect 0 get f.cds Rtf --text
same "$out" "podtrženo" "RTF file"
expect 0 get f.cds Html --picture
same "$(head -c 2 out)" "BM" "picture beside the HTML file"
expect 1 get f.cds Text --picture

# StarDict: Pango markup, and a dictionary written by stardict-tools' tabfile (.dict.dz).
expect 0 import p.cds "$FIXTURES/pango.ifo"
expect 0 get p.cds kočka --text
same "$out" $'kočka, zvíře\ndruhý řádek' "Pango text and line break"
expect 0 get p.cds kočka --rtf
contains "$out" '\red170\green0\blue0' "Pango colour"
contains "$out" '\i ' "Pango italic"
TABFILE=$(command -v tabfile || echo /usr/lib/stardict-tools/tabfile)
if [ -x "$TABFILE" ]; then
    printf 'řitní\tanatomický termín\\ndruhý řádek\nŽižkov\tčtvrť Prahy\nabc\tfirst\n' >made.txt
    "$TABFILE" made.txt >/dev/null 2>&1
    [ -f made.dict.dz ] || fail "tabfile wrote no .dict.dz"
    expect 0 import s.cds made.ifo
    same "$out" "added 3, replaced 0, skipped 0" "tabfile dictionary"
    expect 0 get s.cds řitní --text
    same "$out" $'anatomický termín\ndruhý řádek' "tabfile entry"
    # The same index pointing past the data: the source cannot be read, nothing is saved.
    cp made.ifo broken.ifo
    gunzip -c made.dict.dz | head -c 20 >broken.dict
    cp made.idx broken.idx
    expect 1 import broken.cds broken.ifo
    contains "$err" "points outside the dictionary data; nothing imported" "bad offsets"
    [ -e broken.cds ] && fail "a collection was written for a broken dictionary"
    # A damaged .dict.dz.
    cp made.ifo dz.ifo
    cp made.idx dz.idx
    head -c 30 made.dict.dz >dz.dict.dz
    expect 1 import dz.cds dz.ifo
    contains "$err" "nothing imported" "damaged .dict.dz"
else
    fail "stardict-tools' tabfile is not installed (scripts/install-deps installs it)"
fi

# Round trips: export as TSV and CSV, import again: the same keys and plain texts.
for format in tsv csv; do
    expect 0 export t.cds "rt-$format.$format" --format "$format"
    expect 0 import "rt-$format.cds" "rt-$format.$format"
    expect 0 keys t.cds
    keys=$out
    expect 0 keys "rt-$format.cds"
    same "$out" "$keys" "$format round trip keys"
    while IFS= read -r key; do
        expect 0 get t.cds "$key" --text
        want=$out
        expect 0 get "rt-$format.cds" "$key" --text
        same "$out" "$want" "$format round trip text of $key"
    done <<<"$keys"
    expect 0 get "rt-$format.cds" Žižkov --picture
    same "$(head -c 2 out)" "BM" "$format round trip picture"
done

# Markdown export: one note per entry, the key as its title, the picture beside it.
expect 0 export t.cds md --format markdown
same "$(ls md | LC_ALL=C sort | tr '\n' ' ')" "abc.md nový.md řitní.md Žižkov.md Žižkov.png " "Markdown files"
same "$(head -1 md/řitní.md)" "# řitní" "Markdown title"
contains "$(cat md/řitní.md)" "**tučně**" "Markdown bold"
contains "$(cat md/Žižkov.md)" "![Žižkov](Žižkov.png)" "Markdown picture link"

# Refusals: OUT is FILE, OUT inside the backups folder, OUT's files are never replaced.
cp t.cds keep.cds
expect 1 export t.cds t.cds --format tsv
contains "$err" "is the collection itself" "OUT is FILE"
cmp -s t.cds keep.cds || fail "export over the collection changed it"
mkdir -p "$XDG_DATA_HOME/zemboria/backups/t"
expect 1 export t.cds "$XDG_DATA_HOME/zemboria/backups/t/out.tsv" --format tsv
contains "$err" "backups folder" "OUT inside the backups"
mkdir site
echo mine >site/index.html
echo other >site/notes.txt
expect 1 export t.cds site --format html
contains "$err" "site/index.html already exists; nothing was written" "existing index.html"
same "$(cat site/index.html)" "mine" "existing file kept"
same "$(ls site | LC_ALL=C sort | tr '\n' ' ')" "index.html notes.txt " "nothing added to the folder"
rm site/index.html
expect 0 export t.cds site --format html
same "$(cat site/notes.txt)" "other" "other file of OUT kept"
[ -f site/index.html ] || fail "no index.html"

# Search: find-next's matching, accents, regular expressions, keys.
printf 'Alfa\tŘitní kost a\\nčeský text\nBeta\tnic\nGama\tslovo slovíčko\nDelta\tcesky bez hacku\n' >s.tsv
expect 0 import q.cds s.tsv
expect 0 search q.cds ČESKÝ
same "$out" $'Alfa\t[[český]] text' "case ignored, the hit's line"
expect 0 search q.cds cesky --ignore-accents
same "$out" $'Alfa\t[[český]] text\nDelta\t[[cesky]] bez hacku' "accents folded"
expect 0 search q.cds ritni --ignore-accents
same "$out" $'Alfa\t[[Řitní]] kost a' "ritni finds Řitní"
expect 1 search q.cds ritni
same "$out" "" "accents count without --ignore-accents"
expect 1 search q.cds slov --whole-word --regex
expect 1 search q.cds slov --whole-word
expect 0 search q.cds slovo --whole-word
same "$out" $'Gama\t[[slovo]] slovíčko' "whole word"
expect 1 search q.cds Český --match-case
expect 0 search q.cds 'SLOV[^ ]+ko' --regex
same "$out" $'Gama\tslovo [[slovíčko]]' "regex"
expect 1 search q.cds 'slov(' --regex
contains "$err" "regular expression is not valid" "bad regex"
expect 0 search q.cds et --keys
same "$out" $'Beta\tB[[et]]a' "--keys"
expect 2 search q.cds x --nope

# Hostile input: a line of 70 MB without line ends is refused quickly; the others still count.
head -c 70000000 /dev/zero | tr '\0' 'x' >huge.tsv
printf '\nafter\tok\n' >>huge.tsv
expect 1 import h.cds huge.tsv
contains "$err" "line 1: skipped: the line is longer than 64 MiB" "huge line"
same "$out" "added 1, replaced 0, skipped 1" "huge line skipped"
# Markdown nested 100 000 deep.
mkdir deep
head -c 100000 /dev/zero | tr '\0' '>' >deep/deep.md
expect 0 import d.cds deep
expect 2 import x.cds file.unknown
contains "$err" "give --format" "unknown source format"
expect 1 import x.cds missing.tsv
contains "$err" "cannot be read; nothing imported" "missing source"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
