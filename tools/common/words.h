// Lists of words in messages and help texts.
#ifndef DSLTOOLS_WORDS_H
#define DSLTOOLS_WORDS_H

#include <string>
#include <vector>

namespace dsltools {

// "a, b or c" ("a" alone, "a or b"); `last` joins the last two.
std::string word_list(const std::vector<std::string> &words, const char *last = " or ");

}  // namespace dsltools

#endif
