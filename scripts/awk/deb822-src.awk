# Copies each enabled "Types: deb" stanza of a deb822 sources file whose
# suites include the release `codename` (any release when it is empty) as a
# "Types: deb-src" stanza, without its Architectures line.
#
#   awk -v codename=CODENAME -f deb822-src.awk FILE.sources
function flush(   i, ok, n, s, t) {
  if (nl == 0) return
  ok = (types ~ /(^|[ \t])deb([ \t]|$)/) && (enabled !~ /^[ \t]*no[ \t]*$/)
  if (ok && codename != "") {
    n = split(suites, s, /[ \t]+/); ok = 0
    for (i = 1; i <= n; i++)
      if (s[i] == codename || index(s[i], codename "-") == 1) ok = 1
  }
  if (ok) {
    if (out) print ""
    for (i = 1; i <= nl; i++) {
      t = tolower(line[i])
      if (t ~ /^types:/) print "Types: deb-src"
      else if (t !~ /^architectures:/) print line[i]
    }
    out = 1
  }
  nl = 0; types = ""; suites = ""; enabled = ""
}
/^[ \t]*$/ { flush(); next }
/^#/ { next }
{
  line[++nl] = $0; t = tolower($0)
  if (t ~ /^types:/) { types = substr($0, 7) }
  else if (t ~ /^suites:/) { suites = substr($0, 8) }
  else if (t ~ /^enabled:/) { enabled = tolower(substr($0, 9)) }
}
END { flush() }
