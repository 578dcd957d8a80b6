#!/bin/bash
# Runs cdstool the way a user would and checks outputs, files and exit statuses.
# Usage: cdstool_test.sh PATH/TO/cdstool [noreports]
set -u
CDSTOOL=$(realpath "${1:?path to cdstool}")
REPORTS=${2:-reports}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A private registry: the engine registers itself there, never in the user's.
export XDG_DATA_HOME="$WORK/xdg"
# And Qt under the report command keeps its runtime and cache files out of the user's folders.
export XDG_RUNTIME_DIR="$WORK" XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config"
cd "$WORK" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect STATUS COMMAND...: runs cdstool, keeps stdout in $out and stderr in $err.
expect() {
    local want=$1
    shift
    "$CDSTOOL" "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    out=$(tr -d '\000' <"$WORK/out")
    err=$(cat "$WORK/err")
    [ "$got" = "$want" ] || fail "cdstool $* exited $got, expected $want (stderr: $err)"
}
same() { [ "$1" = "$2" ] || fail "$3: got [$1], expected [$2]"; }
contains() { [[ "$1" == *"$2"* ]] || fail "$3: [$1] lacks [$2]"; }

# A 1x1 bitmap, a PNG signature and an RTF description.
printf '\x42\x4d\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x04\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\xff\x00' >pixel.bmp
printf '\211PNG\r\n\032\n' >picture.png
printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Prvn\\'"'"'ed \\b tu\\'"'"'e8n\\'"'"'fd\\b0  text\\par}' >desc.rtf

# new, info
expect 0 new keys.cds
same "$(stat -c %s keys.cds)" 130 "size of a new collection"
expect 1 new keys.cds
contains "$err" "already exists" "new over an existing file"
expect 0 info keys.cds
same "$out" $'form: binary\nfield: Kluce String 40\nfield: Pokecy FormattedMemo 0\nfield: Obrazky Graphic 0\nrecords: 0' "info"

# add, keys, equal keys, letter case, keys that cannot be held
expect 0 add keys.cds "Žlutý kůň" --rtf desc.rtf --picture pixel.bmp
expect 0 add keys.cds abc
expect 0 add keys.cds ABC
expect 0 add keys.cds Bod
expect 1 add keys.cds abc
contains "$err" "cdsZB: " "equal key message"
expect 1 add keys.cds "日本"
contains "$err" "Windows-1250" "key outside the code page"
# The key field holds 40 characters: a longer key is refused, not stored cut.
long40=$(printf 'Ž%.0s' {1..40})
expect 1 add keys.cds "${long40}x"
same "$err" "cdstool: the key '${long40}x' is longer than 40 characters" "key of 41 characters"
expect 0 add keys.cds "$long40"
expect 1 set keys.cds "$long40" --key "${long40}x"
expect 1 get keys.cds "${long40}x" --rtf
contains "$err" "longer than 40" "lookup of a key of 41 characters"
expect 0 delete keys.cds "$long40"
expect 1 add keys.cds $'two\nlines'
same "$err" "cdstool: the key 'two"$'\n'"lines' holds a line break" "key with a line break"
expect 1 add keys.cds pic --picture picture.png
same "$err" "Bitmap image is not valid" "non-bitmap picture"
expect 1 add keys.cds nofile --rtf missing.rtf
same "$err" "Cannot open file missing.rtf" "missing RTF file"
expect 0 keys keys.cds
same "$(echo "$out" | wc -l)" 4 "record count after refused adds"
same "$(echo "$out" | sed -n 4p)" "Žlutý kůň" "Czech key sorts last and comes back as UTF-8"
contains "$out" "abc" "keys"
contains "$out" "ABC" "keys"

# find
expect 0 find keys.cds "žl"
same "$out" "Žlutý kůň" "case-insensitive prefix search"
expect 1 find keys.cds "x"
same "$out" "" "find without a match prints no key"

# get
expect 0 get keys.cds "Žlutý kůň" --rtf
cmp -s out desc.rtf || fail "get --rtf is not the RTF given"
expect 0 get keys.cds "Žlutý kůň" --picture
cmp -s out pixel.bmp || fail "get --picture is not the bitmap given"
expect 0 get keys.cds "Žlutý kůň" --text
same "$out" "První tučný text" "plain text of the description"
expect 1 get keys.cds nobody --rtf

# set, delete, convert, empty
expect 0 set keys.cds "Žlutý kůň" --key "Zebra" --no-picture
expect 1 get keys.cds Zebra --picture
contains "$err" "no picture" "picture removed"
expect 0 get keys.cds Zebra --rtf
cmp -s out desc.rtf || fail "set kept the description"
expect 1 set keys.cds Zebra --key abc
expect 0 delete keys.cds Bod
expect 0 convert keys.cds keys.XML
same "$(head -c 5 keys.XML)" "<?xml" "XML form for .XML"
expect 0 keys keys.XML
same "$out" "$("$CDSTOOL" keys keys.cds)" "XML and binary hold the same keys"
expect 0 empty keys.cds
expect 0 info keys.cds
contains "$out" "records: 0" "empty"
expect 0 info keys.XML
contains "$out" "form: xml" "info of the XML form"
# The XML example of the file format document starts as the writer writes.
DOC=$(dirname "$(realpath "$0")")/../../docs/data-packet.md
same "$(head -n 13 keys.XML)" "$(sed -n '/^```xml$/,/^```$/p' "$DOC" | sed -n 2,14p)" \
    "the XML form as docs/data-packet.md shows it"

# A file of zero length holds no collection: a load of it keeps the current one.
: >zero.cds
expect 0 info zero.cds
same "$out" "form: empty (zero length); a load of it keeps the current collection" "info of an empty file"
expect 0 keys zero.cds
same "$out" "" "keys of an empty file"
same "$(stat -c %s zero.cds)" 0 "an empty file is left alone"

# errors of the store and of usage
expect 1 info missing.cds
same "$err" "Cannot open file missing.cds" "missing file"
printf 'garbage' >bad.cds
expect 1 keys bad.cds
contains "$err" "cdsZB: " "unreadable file"
same "$(cat bad.cds)" "garbage" "an unreadable file is left alone"
expect 1 convert keys.cds "$WORK/no/such/folder/x.cds"
same "$err" "Cannot create file $WORK/no/such/folder/x.cds" "save into a missing folder"
# A device is no input file: /dev/null reads as nothing, /dev/zero never ends.
expect 1 info /dev/null
same "$err" "Cannot open file /dev/null" "a device as the collection"
cp keys.cds before.cds
expect 1 add keys.cds dev --rtf /dev/null
same "$err" "Cannot open file /dev/null" "a device as the description"
cmp -s keys.cds before.cds || fail "a refused add changed the file"
# A named pipe is neither a collection nor an input (it would wait for a writer for ever); a
# pipe given on purpose as standard input is an input. timeout turns a wait into a failure.
mkfifo pipe.cds pipe.rtf
timeout 20 "$CDSTOOL" info pipe.cds >out 2>err
same "$?:$(cat err)" "1:Cannot open file pipe.cds" "a named pipe as the collection"
timeout 20 "$CDSTOOL" add keys.cds piped --rtf pipe.rtf >out 2>err
same "$?:$(cat err)" "1:Cannot open file pipe.rtf" "a named pipe as the description"
cmp -s keys.cds before.cds || fail "a refused add changed the file"
cat desc.rtf | timeout 20 "$CDSTOOL" add keys.cds piped --rtf /dev/stdin >out 2>err
same "$?:$(cat err)" "0:" "standard input as the description"
expect 0 get keys.cds piped --rtf
same "$out" "$(cat desc.rtf)" "the description read from standard input"
expect 0 delete keys.cds piped
# The empty key sorts first and is reached like any other.
expect 0 new blank.cds
expect 0 add blank.cds ""
expect 0 add blank.cds "b"
expect 0 get blank.cds "" --rtf
expect 0 delete blank.cds ""
expect 0 keys blank.cds
same "$out" "b" "the empty key deleted"
# A link counts as an existing file for new, even when it points at nothing.
ln -s "$WORK/nowhere/x.cds" dangling.cds
expect 1 new dangling.cds
contains "$err" "already exists" "new over a dangling link"
[ -L dangling.cds ] || fail "new replaced a link"
expect 2
expect 2 set keys.cds abc --no-picture --no-picture
expect 2 frobnicate keys.cds
expect 2 get keys.cds abc
expect 2 get keys.cds abc --rtf --text
expect 2 set keys.cds abc --picture pixel.bmp --no-picture
expect 2 keys
contains "$err" "usage: cdstool" "usage text"
expect 0 --help
contains "$out" "convert IN OUT" "help"

# report: the editor's layouts as PDF files, read back with pdftotext (poppler-utils)
if [ "$REPORTS" = reports ]; then
    expect 0 new rep.cds
    expect 0 add rep.cds "Gama"
    expect 0 add rep.cds "Alfa" --rtf desc.rtf
    expect 0 add rep.cds "Beta" --picture pixel.bmp
    expect 0 report "$WORK/rep.cds" keys keys.pdf
    text=$(pdftotext -layout keys.pdf -)
    contains "$text" "Seznam klíčů databáze rep.cds" "keys report title without the folder"
    contains "$text" "Strana :1" "keys report page number"
    [[ "$text" =~ 1\ +Alfa.*2\ +Beta.*3\ +Gama ]] || fail "keys report lines: [$text]"
    contains "$(pdfinfo keys.pdf)" "(A4)" "keys report paper"
    expect 0 report rep.cds entries entries.pdf
    text=$(pdftotext -layout entries.pdf -)
    contains "$text" "Databáze rep.cds" "entries report title"
    contains "$text" "První tučný text" "entries report description"
    contains "$text" "Strana : 1" "entries report page number"
    expect 0 report rep.cds pictures pictures.pdf
    text=$(pdftotext -layout pictures.pdf -)
    contains "$text" "Beta" "pictures report key"
    [[ "$text" != *Strana* ]] || fail "pictures report: a one-page report has no footer"
    # No page: no file, a message, exit 1.
    expect 0 new none.cds
    expect 1 report none.cds pictures none.pdf
    contains "$err" "no page" "pictures report of an empty collection"
    [ ! -e none.pdf ] || fail "a report without pages wrote a file"
    expect 0 report none.cds keys none.pdf
    contains "$(pdftotext none.pdf -)" "Strana :1" "keys report of an empty collection"
    expect 1 report rep.cds keys "$WORK/no/such/folder/x.pdf"
    contains "$err" "Cannot create file" "report into a missing folder"
    expect 1 report missing.cds keys x.pdf
    same "$err" "Cannot open file missing.cds" "report of a missing file"
    [ ! -e x.pdf ] || fail "a failed report wrote a file"
    expect 2 report rep.cds summary x.pdf
    expect 2 report rep.cds keys
    # The report never takes the collection's own name.
    cp rep.cds rep-before.cds
    expect 1 report rep.cds keys "$WORK/rep.cds"
    contains "$err" "is the collection itself" "report onto its collection"
    cmp -s rep.cds rep-before.cds || fail "a report replaced its collection"
    # Nor any other collection, whatever its name.
    cp rep.cds other.pdf
    expect 1 report none.cds keys other.pdf
    contains "$err" "holds a collection" "report onto another collection"
    cmp -s other.pdf rep.cds || fail "a report replaced another collection"
    # Only pictures the editor can show: not a bitmap's "BM" alone, nor a header whose pixels are
    # not there.
    printf 'BM' >bm-only.bmp
    head -c 54 pixel.bmp >cut.bmp
    for picture in bm-only.bmp cut.bmp; do
        expect 1 add rep.cds "$picture" --picture "$picture"
        same "$err" "Bitmap image is not valid" "picture $picture"
    done
    cmp -s rep.cds rep-before.cds || fail "a refused picture changed the file"
    # A pixel offset past the end of the file: refused with the store's message alone.
    { head -c 10 pixel.bmp; printf '\x00\x10\x00\x00'; tail -c +15 pixel.bmp; } >far.bmp
    expect 1 add rep.cds far --picture far.bmp
    same "$err" "Bitmap image is not valid" "picture whose pixels lie past its end"
    # Any image Qt reads is stored as the editor's paste stores it: as a bitmap of its pixels.
    # Two pixels each: a red PNG and a green JPEG.
    printf '\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x01\x03\x00\x00\x00\xce\xec\xed\xc9\x00\x00\x00\x03\x50\x4c\x54\x45\xff\x00\x00\x19\xe2\x09\x37\x00\x00\x00\x0a\x49\x44\x41\x54\x08\xd7\x63\x60\x00\x00\x00\x02\x00\x01\xe2\x21\xbc\x33\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82' >red.png
    printf '\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43\x00\x03\x02\x02\x03\x02\x02\x03\x03\x03\x03\x04\x03\x03\x04\x05\x08\x05\x05\x04\x04\x05\x0a\x07\x07\x06\x08\x0c\x0a\x0c\x0c\x0b\x0a\x0b\x0b\x0d\x0e\x12\x10\x0d\x0e\x11\x0e\x0b\x0b\x10\x16\x10\x11\x13\x14\x15\x15\x15\x0c\x0f\x17\x18\x16\x14\x18\x12\x14\x15\x14\xff\xdb\x00\x43\x01\x03\x04\x04\x05\x04\x05\x09\x05\x05\x09\x14\x0d\x0b\x0d\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\xff\xc0\x00\x11\x08\x00\x01\x00\x02\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x06\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xc4\x00\x15\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x08\x09\xff\xc4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\x76\x0f\xa7\x13\xff\xd9' >green.jpg
    expect 0 add rep.cds png --picture red.png
    expect 0 set rep.cds png --key jpeg --picture green.jpg
    expect 0 add rep.cds png --picture red.png
    "$CDSTOOL" get rep.cds png --picture >png.bmp
    same "$(head -c 2 png.bmp)" "BM" "a PNG is stored as a bitmap"
    same "$(od -An -tu4 -j18 -N8 png.bmp | tr -s ' ')" " 2 1" "the PNG's size"
    contains "$(od -An -tx1 -v -j54 png.bmp | tr -d ' \n')" "0000ff" "the PNG's red"
    "$CDSTOOL" get rep.cds jpeg --picture >jpeg.bmp
    [[ "$(od -An -tu1 -j54 -N3 jpeg.bmp)" =~ ^\ +[0-9]\ +2[0-9][0-9]\ +[0-9]$ ]] \
        || fail "the JPEG's pixels: $(od -An -tu1 -j54 -N3 jpeg.bmp)"
    expect 0 get rep.cds Beta --picture
    cmp -s out pixel.bmp || fail "a bitmap is stored byte for byte"
fi
# A description that another program wrote: its bytes are stored as they are, its text is read with
# list numbers and a link's shown text (the file is a fixture of the RTF reader's tests).
FOREIGN=$(realpath "$(dirname "$0")")/../richtext/samples/foreign/abiword-3.0-html.rtf
expect 0 new foreign.cds
expect 0 add foreign.cds "Cizí" --rtf "$FOREIGN"
expect 0 get foreign.cds "Cizí" --rtf
cmp -s out "$FOREIGN" || fail "get --rtf is not the foreign RTF given"
expect 0 get foreign.cds "Cizí" --text
contains "$out" $'Odkaz na stránku nápovědy a konec.\n1.\tPrvní\n2.\tDruhý' "foreign plain text"

# Two programs saving one file at once: each replaces it whole, so the file always loads and holds
# what one of them saved (the other's key of that round may be lost, never half-written), and a
# reader beside them always finds a whole file.
# Descriptions of 100 KB make each save many writes long.
{
    printf '{\\rtf1 '
    head -c 75000 /dev/zero | tr '\0' 'x' | base64 -w 0 | head -c 100000
    printf '}'
} >race.rtf
expect 0 new race.cds
for round in $(seq 1 15); do
    "$CDSTOOL" add race.cds "a$round" --rtf race.rtf >/dev/null 2>&1 &
    first=$!
    "$CDSTOOL" add race.cds "b$round" --rtf race.rtf >/dev/null 2>&1 &
    second=$!
    "$CDSTOOL" keys race.cds >"$WORK/race-out" 2>"$WORK/race-err" ||
        fail "reading while two saves race (round $round): $(cat "$WORK/race-err")"
    [ "$(grep -c . "$WORK/race-out")" -ge $((round - 1)) ] ||
        fail "a reader during round $round found $(grep -c . "$WORK/race-out") keys"
    wait "$first" "$second" || fail "a racing save failed (round $round)"
    expect 0 keys race.cds
    count=$(echo "$out" | grep -c .)
    [ "$count" -ge "$round" ] && [ "$count" -le $((round * 2)) ] ||
        fail "after round $round the file holds $count keys"
    [ -z "$(echo "$out" | grep -v -x '[ab][0-9]*')" ] || fail "keys nobody added: $out"
done
same "$(find . -maxdepth 1 -name '.race.cds*' | wc -l)" 0 "files left beside the raced file"

# backups and restore: each writing command keeps the version it replaces (at most one every ten
# minutes, always before empty); restore puts one back, keeping the current file first.
expect 0 new kept.cds
expect 0 backups kept.cds
same "$out" "" "backups of a file that has none"
expect 0 add kept.cds one
expect 0 add kept.cds two
expect 0 backups kept.cds
same "$(echo "$out" | grep -c .)" 1 "backups after two adds within ten minutes"
expect 0 empty kept.cds
expect 0 backups kept.cds
same "$(echo "$out" | grep -c .)" 2 "backups after empty"
newest=$(echo "$out" | head -n 1)
contains "$newest" "$XDG_DATA_HOME/zemboria/backups/kept.cds-" "the backup folder"
expect 0 keys "$newest"
same "$out" $'one\ntwo' "the backup before empty is a collection of its own"
expect 0 restore kept.cds "$newest"
expect 0 keys kept.cds
same "$out" $'one\ntwo' "keys after restore"
expect 0 backups kept.cds
same "$(echo "$out" | grep -c .)" 3 "restore keeps the current file first"
expect 0 keys "$(echo "$out" | head -n 1)"
same "$out" "" "the emptied version, kept by restore"
before=$(md5sum <kept.cds)
printf 'not a collection' >junk.cds
expect 1 restore kept.cds junk.cds
same "$(md5sum <kept.cds)" "$before" "restore of a file that is no collection"
expect 1 restore kept.cds kept.cds
contains "$err" "is the collection itself" "restore of the file onto itself"

# An editor holds its file: every writing command refuses it and changes nothing; reading
# commands go on. The real editor, offscreen, with the file as its current database file.
if [ -x "${ZB_BIN_DIR:-}/zemboria" ]; then
    mkdir -p app
    cp "$ZB_BIN_DIR/zemboria" "$ZB_BIN_DIR/MIDAS.DLL" app/
    expect 0 new held.cds
    expect 0 add held.cds alfa
    printf '[Data]\nPath=%s/\nFile=held.cds\n' "$WORK" >app/zemboria.INI
    QT_QPA_PLATFORM=offscreen app/zemboria >"$WORK/editor.log" 2>&1 &
    editor=$!
    trap 'kill $editor 2>/dev/null; rm -rf "$WORK"' EXIT
    # Until the editor holds it, deleting a key it lacks fails for that reason alone.
    for _ in $(seq 200); do
        "$CDSTOOL" delete held.cds nosuchkey 2>&1 | grep -q "open in the editor" && break
        sleep 0.1
    done
    held=$(md5sum <held.cds)
    printf 'gama\tpopis\n' >"$WORK/held-import.tsv"
    for command in "add held.cds beta" "set held.cds alfa --key gama" "delete held.cds alfa" \
        "empty held.cds" "convert keys.cds held.cds" "restore held.cds $newest" \
        "import held.cds $WORK/held-import.tsv"; do
        # shellcheck disable=SC2086
        expect 1 $command
        same "$err" "cdstool: held.cds is open in the editor; close it there first. Nothing was changed." \
            "cdstool $command on a file the editor holds"
    done
    same "$(md5sum <held.cds)" "$held" "the held file after the refused commands"
    expect 0 keys held.cds
    same "$out" "alfa" "keys of a held file"
    expect 0 info held.cds
    kill "$editor"
    wait "$editor" 2>/dev/null
    expect 0 add held.cds beta
fi

[ "$failures" = 0 ] && echo "cdstool: all cases passed"
exit $((failures > 0))
