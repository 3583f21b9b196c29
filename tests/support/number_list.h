// Comma-separated lists, the text form of the records' list fields.
//
// Items are appended, never prefixed: `"," + item` inserts at the front of a
// temporary, which GCC's -O3 bounds analysis reports as an overlapping copy.
#ifndef DSLRM_TEST_NUMBER_LIST_H
#define DSLRM_TEST_NUMBER_LIST_H

#include <cstddef>
#include <string>

namespace test_lists {

// Appends one item, after a comma unless the list is empty.
inline void append_item(std::string &list, const std::string &item) {
    if (!list.empty()) list += ',';
    list += item;
}

// The first n values as a list ("1,2,3").
template <typename T>
std::string number_list(const T *values, size_t n) {
    std::string list;
    for (size_t i = 0; i < n; ++i) append_item(list, std::to_string(values[i]));
    return list;
}

}  // namespace test_lists

#endif
