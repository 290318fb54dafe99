#!/usr/bin/env bash
# Fails when the code has a Chinese text that does not go through the
# translation system, and names the lines. The build's translation check
# sees only the marked texts (KVO_TR, tr(), QT_TRANSLATE_NOOP); this finds
# the ones left bare. A text that must stay as it is in every language says
# so with "// not translated:" and the reason, on its line or the line above.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-texts: not a git checkout, skipped"
  exit 0
fi
mapfile -d '' files < <(git ls-files -z 'src/*.cpp' 'src/*.h')
perl -CSD -e '
  my $bad = 0;
  for my $file (@ARGV) {
    open(my $in, "<:encoding(UTF-8)", $file) or die "$file: $!";
    my $excused = 0;
    my $previousCode = "";
    while (my $line = <$in>) {
      my $previous = $excused;
      $excused = $line =~ m{^\s*//\s*not translated:};
      next if $previous || $line =~ m{//\s*not translated:};
      next if $line =~ m{^\s*(//|\*|/\*)};
      # The code before a line comment that starts outside a string.
      my ($code, $quoted) = ("", 0);
      for (my $i = 0; $i < length $line; ++$i) {
        my $c = substr($line, $i, 1);
        last if !$quoted && $c eq "/" && substr($line, $i + 1, 1) eq "/";
        if ($quoted && $c eq "\\") { $code .= substr($line, $i, 2); ++$i; next; }
        $quoted = !$quoted if $c eq "\"";
        $code .= $c;
      }
      my $opened = $previousCode =~ /\b(KVO_TR|KVO_TR_NOOP|QT_TRANSLATE_NOOP|QT_TR_NOOP|tr|translate)\s*\(\s*$/;
      $previousCode = $code;
      next unless $code =~ /"[^"]*[\x{3000}-\x{303F}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}][^"]*"/;
      # The marker may open on the line before, when the text is too long for one.
      next if $opened;
      next if $code =~ /\b(KVO_TR|KVO_TR_NOOP|QT_TRANSLATE_NOOP|QT_TR_NOOP|tr|translate)\s*\(/;
      print "  $file:$.: $line";
      $bad = 1;
    }
    close $in;
  }
  exit $bad;
' "${files[@]}" > /tmp/check-texts.$$ && status=0 || status=$?
if [ "$status" -ne 0 ]; then
  echo "check-texts: these Chinese texts do not go through the translation system:"
  cat /tmp/check-texts.$$
  rm -f /tmp/check-texts.$$
  exit 1
fi
rm -f /tmp/check-texts.$$

# The marked texts are the source language's: one with Latin letters and no
# Chinese would show untranslated in the Chinese window (texts without
# letters, such as "%1 (%2)", are the same in every language).
mapfile -d '' catalogues < <(git ls-files -z 'translations/*.ts')
if [ "${#catalogues[@]}" -gt 0 ]; then
  if ! perl -CSD -e '
    my $bad = 0;
    for my $file (@ARGV) {
      open(my $in, "<:encoding(UTF-8)", $file) or die "$file: $!";
      local $/;
      my $text = <$in>;
      close $in;
      while ($text =~ m{<source>(.*?)</source>}sg) {
        my $source = $1;
        next if $source !~ /[A-Za-z]/;
        next if $source =~ /[\x{3000}-\x{303F}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}]/;
        print "  $file: $source\n";
        $bad = 1;
      }
    }
    exit $bad;
  ' "${catalogues[@]}" > /tmp/check-texts.$$; then
    echo "check-texts: these marked texts are not written in Chinese, the source language:"
    cat /tmp/check-texts.$$
    rm -f /tmp/check-texts.$$
    exit 1
  fi
  rm -f /tmp/check-texts.$$
fi
echo "check-texts: every Chinese text of the code is translatable, and every marked text is Chinese"
