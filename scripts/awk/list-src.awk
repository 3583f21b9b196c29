# Prints each one-line "deb [options] uri suite components..." entry of a
# sources list whose suite is the release `codename` or one of its updates
# (any release when it is empty) as the same "deb-src" entry.
#
#   awk -v codename=CODENAME -f list-src.awk FILE.list
$1 != "deb" { next }
{
  i = 2
  if ($i ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }
  suite = $(i + 1)
  if (codename != "" && suite != codename && index(suite, codename "-") != 1) next
  sub(/^deb/, "deb-src"); print
}
