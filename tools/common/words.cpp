#include "words.h"

namespace dsltools {

std::string word_list(const std::vector<std::string> &words, const char *last) {
    std::string s;
    for (size_t i = 0; i < words.size(); ++i) s += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return s;
}

}  // namespace dsltools
