#!/usr/bin/env bash
# Pages in Windows 1250 converted into UTF-8 by morvex, rendered by headless Chromium:
# each shows its letters right. The same pages converted with --no-charset must show
# them wrong, or this test could not tell a rewrite from none.
set -euo pipefail
morvex=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The text of the element with id "t" as Chromium renders the page.
rendered() {
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --dump-dom "file://$work/$1" 2>/dev/null |
    sed -n 's/.*<p id="t">\([^<]*\)<.*/\1/p'
}

letters='Žluťoučký kůň úpěl ďábelské ódy'
body="<body><p id=\"t\">$letters</p></body></html>"
page() { # name, then the head
  printf '%s%s\n' "$2" "$body" | iconv -f UTF-8 -t CP1250 >"$1"
}
page comment-first.html '<!DOCTYPE html><html><head><!-- charset=windows-1250 -->
<meta charset="windows-1250"><title>t</title></head>'
page script-first.html '<!DOCTYPE html><html><head><script>var charset = detectCharset;</script>
<meta charset="windows-1250"><title>t</title></head>'
page content-first.htm '<html><head><meta content="text/html; charset=windows-1250"
 http-equiv="Content-Type"><title>t</title></head>'
page xml-without-end.html '<?xml version="1.0" encoding="windows-1250">
<html><head><meta http-equiv="Content-Type" content="text/html; charset=windows-1250"></head>'
printf '<?xml version="1.0" encoding="windows-1250"?>\n<html xmlns="http://www.w3.org/1999/xhtml"><head><title>t</title></head><body><p id="t">%s</p></body></html>\n' \
  "$letters" | iconv -f UTF-8 -t CP1250 >page.xhtml

failed=0
for source in comment-first.html script-first.html content-first.htm xml-without-end.html page.xhtml; do
  # Shown right before the conversion: the page declares what it holds.
  before=$(rendered "$source")
  "$morvex" "$source" "utf8-$source" WU
  "$morvex" --no-charset "$source" "plain-$source" WU
  after=$(rendered "utf8-$source")
  plain=$(rendered "plain-$source")
  if [[ $before != "$letters" || $after != "$letters" ]]; then
    echo "$source: before \"$before\", converted \"$after\", expected \"$letters\""
    failed=1
  fi
  if [[ $plain == "$letters" ]]; then
    echo "$source: right even without the rewrite: this page cannot tell"
    failed=1
  fi
done
exit $failed
