// Lists of words in messages and help texts.
#ifndef DSLTOOLS_WORDS_H
#define DSLTOOLS_WORDS_H

#include <string>
#include <vector>

namespace dsltools {

// Appends `word` unless `words` has it already: a list in first-seen order,
// each word once.
void add_word(std::vector<std::string> &words, const std::string &word);

// "a, b or c" ("a" alone, "a or b"); `last` joins the last two.
std::string word_list(const std::vector<std::string> &words, const char *last = " or ");

// `text` fit for a terminal: control characters (C0, DEL, C1), the
// characters that reorder text (bidirectional marks, embeddings, overrides
// and isolates) and bytes that are not UTF-8 written as escapes (\x1b,
// \u{202e}), everything else as it is. For messages that show a name or a
// path someone else may have chosen.
std::string shown(const std::string &text);

}  // namespace dsltools

#endif
