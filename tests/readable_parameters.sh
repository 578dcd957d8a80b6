#!/bin/bash
# Fails when a parameterized test prints its parameter as raw bytes ("GetParam() = 72-byte object
# <28-8A ...>"): each parameter needs a name (PrintTo) that tells which row of its table it is.
# Usage: readable_parameters.sh TEST_BINARY...
set -u
status=0
for binary in "$@"; do
    listing=$("$binary" --gtest_list_tests) || {
        echo "FAIL: $binary cannot list its tests" >&2
        status=1
        continue
    }
    unreadable=$(grep -E 'GetParam\(\) = [0-9]+-byte object' <<<"$listing")
    if [ -n "$unreadable" ]; then
        echo "FAIL: $(basename "$binary") prints parameters as raw bytes:" >&2
        echo "$unreadable" | head -n 5 >&2
        status=1
    fi
done
exit $status
