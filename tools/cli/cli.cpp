/*
 * Adds a version flag, a full help listing and a generated bash completion to a CLI11 parser, and
 * supplies two validators for option values. The listing and the completion both walk the command
 * tree through collect, which flattens it into Nodes, so they follow whatever commands and options
 * the parser holds when they run. setup attaches the formatter and the hidden flag; that flag's
 * callback calls bash_completion, which finds the words through values_for and writes them into
 * the tables of a shell function. Nothing is kept in globals: the callback holds its own copy of
 * the words and a reference to the parser, which has to outlive it.
 */
#include "cli.h"

#include <iostream>
#include <sstream>

#include "exit_status.h"
#include "numbers.h"
#include "words.h"

namespace dsltools::cli {

namespace {

// The pointers lead into the parser, which owns the commands, so a Node must not be used after the
// parser is gone. The last entry of chain is app itself.
struct Node {
    std::string path;
    const CLI::App *app;
    std::vector<const CLI::App *> chain;  // the command and those above it
};

// Depth first, a command before its subcommands. chain comes by value, so what one branch appends
// is not seen by its siblings: in a tool with the commands config and status, the chain of status
// is tool, status.
void collect(const CLI::App *app, const std::string &path, std::vector<const CLI::App *> chain,
             std::vector<Node> *out) {
    chain.push_back(app);
    out->push_back({path, app, chain});
    // The filter that accepts everything is needed: without a filter, CLI11 gives only the
    // subcommands that were parsed on the current command line.
    for (const CLI::App *sub : app->get_subcommands([](const CLI::App *) { return true; }))
        collect(sub, path + " " + sub->get_name(), chain, out);
}

// Bash single-quoted.
std::string shell_quoted(const std::string &s) {
    // Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string join(const std::vector<std::string> &v) {
    std::string s;
    for (const std::string &w : v) s += (s.empty() ? "" : " ") + w;
    return s;
}

// The type name as the option was given it, without the description of its
// checks that CLI11 appends.
std::string base_type(const CLI::Option *o) {
    // "NUMBER:NUMBER in [0 to 1]" gives "NUMBER". Without a colon find returns npos and substr
    // keeps the whole name.
    std::string t = o->get_type_name();
    return t.substr(0, t.find(':'));
}

// The words for a value, for the command line without a selecting option
// (`selector` empty) or with one ("--raw", "--model=tr181"): the command's
// own, else the type's; empty when there are none.
std::string values_for(const Words &words, const std::string &path, const CLI::Option *o,
                       const std::string &selector = "") {
    std::string type = base_type(o);
    if (type == "DIR") return "@dir";
    if (type == "FILE") return "@file";
    const std::string tail = selector.empty() ? "" : "|" + selector;
    // The first name is the program's, which the keys leave out: for "tool config", type FIELD and
    // selector "--raw", the lookups are "config FIELD|--raw", then "FIELD|--raw". A path without a
    // space is the program itself and gives an empty command.
    std::string command = path.substr(path.find(' ') == std::string::npos ? path.size() : path.find(' ') + 1);
    auto it = words.find(command + " " + type + tail);
    if (it == words.end()) it = words.find(type + tail);
    // An entry without the selector is not tried here; the generated script falls back to it at
    // completion time.
    return it == words.end() ? "" : join(it->second);
}

// The selecting options the words name ("--raw", "--model=tr181"), each once.
std::vector<std::string> selectors(const Words &words) {
    std::vector<std::string> out;
    for (const auto &[key, list] : words) {
        const size_t bar = key.find('|');
        if (bar == std::string::npos) continue;
        dsltools::add_word(out, key.substr(bar + 1));
    }
    return out;
}

// Decides whether the word after the option belongs to it. The script skips such a word, which
// would otherwise count as an argument.
bool takes_value(const CLI::Option *o) { return o->get_type_size_max() > 0 && o->get_expected_max() > 0; }

// --help-all as one list that the man page is made from: the options, then
// every command with its arguments, then each command's own options, one
// entry a line ("TERM  description"), so that help2man makes one tagged
// paragraph of each.
class ManualFormatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App *app, std::string name, CLI::AppFormatMode mode) const override {
        if (mode != CLI::AppFormatMode::All) return CLI::Formatter::make_help(app, name, mode);
        std::ostringstream out;
        out << make_description(app) << make_usage(app, name) << "\nOptions:\n";
        for (const CLI::Option *o : app->get_options())
            if (!o->get_positional() && !o->get_group().empty()) entry(out, option_term(o), o->get_description());
        out << "\nCommands:\n";
        std::vector<Node> nodes;
        // Starting from an empty path gives each command a leading space (" config"), which
        // substr(1) drops below. The root's path stays empty and substr(1) would throw on it, so
        // the loop has to skip the root first.
        collect(app, "", {}, &nodes);
        for (const Node &n : nodes) {
            if (n.app == app) continue;
            std::string path = n.path.substr(1);
            std::string term = path, about = n.app->get_description();
            for (const CLI::Option *o : n.app->get_options()) {
                if (!o->get_positional()) continue;
                bool many = o->get_items_expected_max() > 1;
                std::string arg = base_type(o) + (many ? " ..." : "");
                term += " " + (o->get_required() ? arg : "[" + arg + "]");
                // An argument's description is added only where the command's text does not
                // contain it already; an empty one is found at position 0 and adds nothing.
                if (about.find(o->get_description()) == std::string::npos)
                    about += "; " + base_type(o) + ": " + o->get_description();
            }
            if (!n.app->get_subcommands([](const CLI::App *) { return true; }).empty()) term += " COMMAND";
            entry(out, term, about);
            for (const CLI::Option *o : n.app->get_options())
                if (!o->get_positional() && !o->get_group().empty() && o != n.app->get_help_ptr())
                    entry(out, path + " " + option_term(o), o->get_description());
        }
        out << "\n" << make_footer(app);
        return out.str();
    }

private:
    std::string option_term(const CLI::Option *o) const { return make_option_name(o, false) + make_option_opts(o); }

    static void entry(std::ostream &out, const std::string &term, const std::string &about) {
        constexpr size_t kColumn = 32;
        out << "  " << term;
        // At least two spaces must separate term and description. A term of 28 characters is
        // padded with 2 and the description starts at column 32; one of 29 would leave a single
        // space, so its description goes on the next line, at the same column.
        if (term.size() + 2 < kColumn - 1)
            out << std::string(kColumn - 2 - term.size(), ' ');
        else
            out << "\n" << std::string(kColumn, ' ');
        out << about << "\n";
    }
};

}  // namespace

// The literal and DSL_VERSION are joined by the preprocessor's string concatenation, so the macro
// has to be a string literal.
std::string version_text(const char *program) { return std::string(program) + " (libdslremotemgmt) " DSL_VERSION; }

void setup(CLI::App &app, const char *program, const Words *words) {
    app.set_version_flag("--version", version_text(program), "The program's and the library's version");
    app.set_help_all_flag("--help-all", "Help for every command");
    app.footer(exit_status_help());
    app.formatter(std::make_shared<ManualFormatter>());
    if (words) {
        // The callback runs during a later parse, so it takes the words by value and the caller's
        // map may be gone by then.
        Words copy = *words;
        // The empty group hides the flag from the help, and make_help and bash_completion skip
        // options without a group as well.
        app.add_flag_callback(
               "--bash-completion",
               [&app, copy] {
                   std::cout << bash_completion(app, copy);
                   // Leaves the parse by an exception, as --help does; App::exit turns this one
                   // into status 0.
                   throw CLI::Success();
               },
               "")
            ->group("");
    }
}

std::string bash_completion(const CLI::App &app, const Words &words) {
    std::vector<Node> nodes;
    // The paths begin with the program's name, as does the variable path in the script; the two
    // must agree, since the tables are looked up by it.
    collect(&app, app.get_name(), {}, &nodes);
    // The options whose presence selects other words: the last one given counts.
    const std::vector<std::string> selecting = selectors(words);
    std::vector<std::string> selections = {""};  // none, then each selecting option
    selections.insert(selections.end(), selecting.begin(), selecting.end());
    // The bodies of the script's tables. subs, opts and takes are keyed by path ("tool config"),
    // vals by path and option ("tool config --profile"), pos by path and argument, with a selector
    // if one applies ("tool config #0|--raw").
    std::ostringstream subs, opts, takes, vals, pos;
    for (const Node &n : nodes) {
        std::vector<std::string> sub_names;
        for (const CLI::App *s : n.app->get_subcommands([](const CLI::App *) { return true; }))
            sub_names.push_back(s->get_name());
        std::vector<std::string> names, valued;
        // Options of the commands above apply too (they fall through).
        for (const CLI::App *a : n.chain) {
            for (const CLI::Option *o : a->get_options()) {
                if (o->get_positional() || o->get_group().empty()) continue;
                if (a != n.app && o == a->get_help_ptr()) continue;  // every command has its own
                for (const std::string &s : o->get_snames()) names.push_back("-" + s);
                for (const std::string &l : o->get_lnames()) names.push_back("--" + l);
                if (!takes_value(o)) continue;
                // Looked up with the path of the command being completed, not of the one that
                // declares the option, so a command can have its own words for an inherited
                // option.
                std::string v = values_for(words, n.path, o);
                for (const std::string &s : o->get_snames()) {
                    valued.push_back("-" + s);
                    if (!v.empty()) vals << "    vals[" << shell_quoted(n.path + " -" + s) << "]=" << shell_quoted(v) << "\n";
                }
                for (const std::string &l : o->get_lnames()) {
                    valued.push_back("--" + l);
                    if (!v.empty()) vals << "    vals[" << shell_quoted(n.path + " --" + l) << "]=" << shell_quoted(v) << "\n";
                }
            }
        }
        // Positional arguments in order; the one that takes many takes the rest.
        unsigned index = 0;
        for (const CLI::Option *o : n.app->get_options()) {
            if (!o->get_positional()) continue;
            bool many = o->get_items_expected_max() > 1;
            // Arguments NAME and then FIELD, which takes many, get the keys "#0" and "#*".
            std::string key = many ? n.path + " #*" : n.path + " #" + std::to_string(index++);
            for (const std::string &sel : selections) {
                std::string v = values_for(words, n.path, o, sel);
                if (!v.empty())
                    pos << "    pos[" << shell_quoted(key + (sel.empty() ? "" : "|" + sel)) << "]=" << shell_quoted(v)
                        << "\n";
            }
            if (many) break;
        }
        subs << "    subs[" << shell_quoted(n.path) << "]=" << shell_quoted(join(sub_names)) << "\n";
        opts << "    opts[" << shell_quoted(n.path) << "]=" << shell_quoted(join(names)) << "\n";
        // The outer spaces let the script match whole words by searching for " $w ": the first and
        // last option need them too, and "--mod" is not found inside "--model".
        takes << "    takes[" << shell_quoted(n.path) << "]=" << shell_quoted(" " + join(valued) + " ") << "\n";
    }
    std::string fn = "_" + app.get_name();
    // The name becomes part of a shell function's name: "dsl-tool" gives "_dsl_tool".
    for (char &c : fn)
        if (c == '-') c = '_';
    const std::string selector_words = join(selecting);
    std::ostringstream s;
    // The loop reads the words before the cursor: a subcommand extends path and restarts the
    // argument count n, an option's value is skipped, and other plain words raise n. A selector
    // typed as two words, --model tr181, is joined to --model=tr181 for the comparison. Then the
    // first case that fits decides: a value for the option just before the cursor, an option name,
    // or a subcommand or argument. For an argument, "#n" gives way to "#*" when it has no entry,
    // and the entry with the selector is preferred to the plain one.
    s << "# bash completion for " << app.get_name() << " (generated by " << app.get_name()
      << " --bash-completion)\n"
      << fn << "() {\n"
      << "    local -A subs opts takes vals pos\n"
      << subs.str() << opts.str() << takes.str() << vals.str() << pos.str()
      << "    local cur=${COMP_WORDS[COMP_CWORD]} path=" << shell_quoted(app.get_name()) << " i w v n=0 sel=\n"
      << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "        w=${COMP_WORDS[i]}\n"
      << "        if [[ $w == -* ]]; then\n"
      << "            [[ \" " << selector_words << " \" == *\" $w \"* ]] && sel=$w\n"
      << "            [[ \" " << selector_words << " \" == *\" $w=${COMP_WORDS[i+1]} \"* ]] && sel=$w=${COMP_WORDS[i+1]}\n"
      << "            [[ $w != *=* && ${takes[$path]} == *\" $w \"* ]] && ((i++))\n"
      << "        elif [[ \" ${subs[$path]} \" == *\" $w \"* ]]; then\n"
      << "            path+=\" $w\"\n"
      << "            n=0\n"
      << "        else\n"
      << "            ((n++))\n"
      << "        fi\n"
      << "    done\n"
      << "    w=${COMP_WORDS[COMP_CWORD-1]}\n"
      << "    if ((COMP_CWORD > 1)) && [[ $w == -* && ${takes[$path]} == *\" $w \"* ]]; then\n"
      << "        v=${vals[\"$path $w\"]}\n"
      << "    elif [[ $cur == -* ]]; then\n"
      << "        v=${opts[$path]}\n"
      << "    else\n"
      << "        v=\"$path #$n\"\n"
      << "        [[ -z ${pos[\"$v\"]+set} && -z ${pos[\"$v|$sel\"]+set} ]] && v=\"$path #*\"\n"
      << "        [[ -n $sel && -n ${pos[\"$v|$sel\"]+set} ]] && v+=\"|$sel\"\n"
      << "        v=\"${subs[$path]} ${pos[\"$v\"]}\"\n"
      << "    fi\n"
      << "    case $v in\n"
      << "        @dir) COMPREPLY=($(compgen -d -- \"$cur\")) ;;\n"
      << "        @file) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
      << "        *) COMPREPLY=($(compgen -W \"$v\" -- \"$cur\")) ;;\n"
      << "    esac\n"
      << "    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then\n"
      << "        compopt -o nospace 2>/dev/null\n"
      << "    fi\n"
      << "    return 0\n"
      << "}\n"
      << "complete -F " << fn << " " << app.get_name() << "\n";
    return s.str();
}

CLI::Validator finite_number(double lo, double hi) {
    std::ostringstream range;
    range << lo << " to " << hi;
    std::string desc = "a number from " + range.str();
    return CLI::Validator(
        [lo, hi, desc](std::string &text) -> std::string {
            double v = 0;
            // Both bounds are allowed values. A NaN would make both comparisons false, so its
            // refusal rests on parse_finite. To CLI11 an empty result means that the value passed.
            if (!dsltools::parse_finite(text, &v) || v < lo || v > hi) return "'" + text + "' is not " + desc;
            return "";
        },
        "NUMBER in [" + range.str() + "]");
}

CLI::Validator not_empty() {
    // The empty description keeps CLI11 from appending anything to the option's type name.
    return CLI::Validator(
        [](std::string &text) -> std::string { return text.empty() ? "an empty name names nothing" : ""; }, "");
}

}  // namespace dsltools::cli
