#!/usr/bin/env bash
# The manual page renders with man without a word on standard error, and mandoc's lint finds
# no warning; NAME and SYNOPSIS are there.
set -euo pipefail
page="$1"
warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "man --warnings -l $page:"
  echo "$warnings"
  exit 1
fi
mandoc -Tlint -W warning "$page"
rendered="$(MANWIDTH=80 man -l "$page" 2>/dev/null)"
grep -q '^NAME' <<<"$rendered" || { echo "no NAME section"; exit 1; }
grep -q '^SYNOPSIS' <<<"$rendered" || { echo "no SYNOPSIS section"; exit 1; }
