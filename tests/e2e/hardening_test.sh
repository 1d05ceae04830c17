#!/bin/sh
# The programs and librendix.so are built with the distribution's hardening:
# full RELRO (read-only relocations, bound at start), the stack protector and
# _FORTIFY_SOURCE's checked calls; libraries are never looked up in the
# current folder (an empty library search path entry means that). Usage: hardening_test.sh FILE...
status=0
for file in "$@"; do
  fail() { echo "$file: $*"; status=1; }
  readelf -lW "$file" | grep -q GNU_RELRO || fail "no RELRO segment"
  readelf -dW "$file" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "relocations not bound at start (no -z now)"
  readelf -dW "$file" | grep -E '\((RPATH|RUNPATH)\)' | grep -Eq '\[:|::|:\]|\[\]' &&
    fail "an empty library search path entry (the current folder)"
  symbols=$(nm -D --undefined-only "$file")
  echo "$symbols" | grep -q '__stack_chk_fail' || fail "no stack protector"
  echo "$symbols" | grep -Eq '__[a-z_]+_chk(@|$)' || fail "no fortified calls"
done
exit $status
