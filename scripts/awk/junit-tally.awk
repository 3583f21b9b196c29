# Tallies a JUnit file of ctest (--output-junit): prints "PASSED FAILED
# SKIPPED", then one line "NAME: REASON" per skipped test (see
# dsl_junit_tally in common.sh for what counts as a skip).
#
#   awk -f junit-tally.awk FILE.xml
function unescape(s) {
  gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
  gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s); return s
}
function attr(line, key,   v) {
  v = line; if (!sub(".*" key "=\"", "", v)) return ""; sub(/".*/, "", v); return v
}
/<testcase / {
  name = unescape(attr($0, "name")); status = attr($0, "status")
  skipping = 0; want = 0; reason = ""; message = ""
  if (status == "run") passed++
  else if (status == "disabled") { skipped++; reasons[++n] = name ": disabled" }
  else if (status == "notrun") skipping = 1
  else failed++
  next
}
skipping && /<skipped message="/ { message = unescape(attr($0, "message")) }
skipping && want && reason == "" && $0 !~ /^\[/ { reason = $0; sub(/^[ \t]+/, "", reason); want = 0 }
skipping && /: Skipped$/ { want = 1 }
skipping && /<\/testcase>/ {
  if (message ~ /^SKIP_/ || reason != "") {
    skipped++; reasons[++n] = name ": " unescape(reason != "" ? reason : message)
  } else {
    failed++
  }
  skipping = 0
}
END { print passed + 0, failed + 0, skipped + 0; for (i = 1; i <= n; i++) print reasons[i] }
