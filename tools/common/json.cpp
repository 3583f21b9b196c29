/*
 * Builds JSON through yajl's generator and reads it through yajl's tree parser. A Writer passes
 * each step to the generator and throws as soon as one is refused, so callers chain calls without
 * checking them. In the other direction, parse() bounds the nesting before yajl builds a tree, and
 * member() and to_text() read from that tree. Writer::value() joins the two by replaying a parsed
 * value as generator steps.
 */
#include "json.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace dsltools::json {

Writer::Writer(bool pretty) : g_(yajl_gen_alloc(nullptr)) {
    // A throw here skips the destructor, which is right because there is no generator to free yet.
    if (!g_) throw Error("out of memory");
    yajl_gen_config(g_, yajl_gen_beautify, pretty ? 1 : 0);
    yajl_gen_config(g_, yajl_gen_indent_string, "  ");
}

Writer::~Writer() { yajl_gen_free(g_); }

void Writer::check(yajl_gen_status s, const char *what) {
    if (s != yajl_gen_status_ok) throw Error(std::string("JSON generator refused ") + what);
}

// Only stores the pair; open_map() writes it when it opens a map at depth 0. An empty key means no
// such member.
void Writer::begin_with(std::string_view key, long long value) {
    first_key_ = key;
    first_value_ = value;
}

Writer &Writer::open_map() {
    check(yajl_gen_map_open(g_), "a map");
    // Arrays raise the depth too, so a map inside an outermost array does not get the member.
    if (depth_++ == 0 && !first_key_.empty()) key(first_key_).integer(first_value_);
    return *this;
}
Writer &Writer::close_map() {
    check(yajl_gen_map_close(g_), "the end of a map");
    --depth_;
    return *this;
}
Writer &Writer::open_array() {
    check(yajl_gen_array_open(g_), "an array");
    ++depth_;
    return *this;
}
Writer &Writer::close_array() {
    check(yajl_gen_array_close(g_), "the end of an array");
    --depth_;
    return *this;
}

Writer &Writer::key(std::string_view k) { return string(k); }

Writer &Writer::string(std::string_view s) {
    std::string clean(s);
    for (char &c : clean) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x7f || (u < 0x20 && u != '\t' && u != '\n')) c = '?';
    }
    check(yajl_gen_string(g_, reinterpret_cast<const unsigned char *>(clean.data()), clean.size()), "a string");
    return *this;
}

Writer &Writer::integer(long long v) {
    check(yajl_gen_integer(g_, v), "an integer");
    return *this;
}

Writer &Writer::number(double v) {
    // JSON has no NaN or infinity, so these become null. Otherwise ten significant digits are
    // kept: 1.0/3 is written as 0.3333333333.
    if (!std::isfinite(v)) return null();
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.10g", v);
    check(yajl_gen_number(g_, buf, static_cast<size_t>(n)), "a number");
    return *this;
}

Writer &Writer::boolean(bool v) {
    check(yajl_gen_bool(g_, v ? 1 : 0), "a boolean");
    return *this;
}

Writer &Writer::null() {
    check(yajl_gen_null(g_), "null");
    return *this;
}

Writer &Writer::value(yajl_val v) {
    if (!v) return null();
    switch (v->type) {
    case yajl_t_string: return string(v->u.string);
    case yajl_t_number:
        if (YAJL_IS_INTEGER(v)) return integer(YAJL_GET_INTEGER(v));
        // Fractions, and integers too large for a long long, are written with the text they were
        // parsed from, so no digits are lost.
        check(yajl_gen_number(g_, v->u.number.r, std::strlen(v->u.number.r)), "a number");
        return *this;
    case yajl_t_object:
        open_map();
        for (size_t i = 0; i < v->u.object.len; ++i) {
            key(v->u.object.keys[i]);
            value(v->u.object.values[i]);
        }
        return close_map();
    case yajl_t_array:
        open_array();
        for (size_t i = 0; i < v->u.array.len; ++i) value(v->u.array.values[i]);
        return close_array();
    case yajl_t_true: return boolean(true);
    case yajl_t_false: return boolean(false);
    default: return null();
    }
}

// Copies the generator's buffer without clearing it, so the text so far can be read and writing
// can go on.
std::string Writer::text() const {
    const unsigned char *buf = nullptr;
    size_t len = 0;
    yajl_gen_get_buf(g_, &buf, &len);
    return std::string(reinterpret_cast<const char *>(buf), len);
}

namespace {

// Whether the arrays and objects of `text` nest at most kMaxDepth deep,
// counted outside strings. Not a check of the text: yajl does that.
bool nesting_within_limit(std::string_view text) {
    unsigned depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // The 64th level passes and the 65th is refused.
            if (++depth > kMaxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

Tree parse(std::string_view text, std::string *error) {
    if (!nesting_within_limit(text)) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return nullptr;
    }
    std::string copy(text);  // the parser wants a terminated text
    char err[256] = {};
    yajl_val v = yajl_tree_parse(copy.c_str(), err, sizeof err);
    if (!v && error) {
        std::string e = err[0] ? err : "not JSON";
        // yajl's messages span lines (the text and a caret); keep the first.
        size_t nl = e.find('\n');
        *error = nl == std::string::npos ? e : e.substr(0, nl);
    }
    return Tree(v);
}

// Takes a null or non-object value and answers null, so lookups can be chained. With duplicate
// names the first wins. The result belongs to the tree and lives no longer than it.
yajl_val member(yajl_val object, const char *name) {
    if (!object || !YAJL_IS_OBJECT(object)) return nullptr;
    for (size_t i = 0; i < object->u.object.len; ++i)
        if (std::strcmp(object->u.object.keys[i], name) == 0) return object->u.object.values[i];
    return nullptr;
}

std::string to_text(yajl_val v) {
    if (!v) return "null";
    if (YAJL_IS_STRING(v)) return v->u.string;
    if (YAJL_IS_NUMBER(v)) return v->u.number.r;
    if (YAJL_IS_TRUE(v)) return "true";
    if (YAJL_IS_FALSE(v)) return "false";
    if (YAJL_IS_NULL(v)) return "null";
    // Only arrays and objects get here; they come out as compact JSON.
    Writer w(false);
    w.value(v);
    return w.text();
}

}  // namespace dsltools::json
