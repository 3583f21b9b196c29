// JSON for the tools: yajl's generator for everything they write and its
// tree parser for everything they read.
#ifndef DSLTOOLS_JSON_H
#define DSLTOOLS_JSON_H

#include <yajl/yajl_gen.h>
#include <yajl/yajl_tree.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dsltools::json {

// Thrown when the generator refuses a step: a bug in the caller's nesting.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Writer {
public:
    explicit Writer(bool pretty);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    Writer &open_map();
    Writer &close_map();
    Writer &open_array();
    Writer &close_array();
    Writer &key(std::string_view k);
    // Bytes outside printable ASCII become '?': the texts come from shared
    // memory, and the output must stay valid UTF-8.
    Writer &string(std::string_view s);
    Writer &integer(long long v);
    Writer &number(double v);
    Writer &boolean(bool v);
    Writer &null();
    // A copy of a parsed value.
    Writer &value(yajl_val v);
    // The outermost map, when it is opened, begins with this member.
    void begin_with(std::string_view key, long long value);

    std::string text() const;

private:
    void check(yajl_gen_status s, const char *what);
    yajl_gen g_;
    unsigned depth_ = 0;
    std::string first_key_;
    long long first_value_ = 0;
};

struct TreeDeleter {
    void operator()(yajl_val v) const { yajl_tree_free(v); }
};
using Tree = std::unique_ptr<std::remove_pointer_t<yajl_val>, TreeDeleter>;

// Deepest nesting of arrays and objects parse() accepts. yajl builds and
// frees a tree by recursion, so a deeper text (a few hundred kilobytes of
// brackets) would end the process by its stack; the tools' own documents
// nest a handful of levels.
constexpr unsigned kMaxDepth = 64;

// Null with a one-line reason when the text is not JSON, or nests deeper
// than kMaxDepth (refused before yajl sees it).
Tree parse(std::string_view text, std::string *error);

// Member `name` of an object, or null.
yajl_val member(yajl_val object, const char *name);
// Printable text of a value for messages and plain output.
std::string to_text(yajl_val v);

}  // namespace dsltools::json

#endif
