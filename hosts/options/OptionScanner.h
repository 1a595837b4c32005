#pragma once
// The GNU conventions of a command line, shared by the hosts: long options as "--name VALUE" or
// "--name=VALUE", short ones as "-o VALUE", "-oVALUE" or grouped ("-qo VALUE"), "--" ending the
// options, a lone "-" an operand, and options and operands in any order.

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::hostopts {

struct OptionSpec {
    std::string_view name; // the long name without its dashes: "output"
    char letter = 0;       // the short form, or 0: 'o'
    bool takesValue = false;
    // The arguments a long option written apart from its values takes ("--spat 1 2 3 4"); after
    // '=' it takes the one value written there.
    int valueCount = 1;
};

// One option with its value, or one operand (name empty, the argument in value), in the order
// the command line gives them.
struct ScannedArgument {
    std::string_view name;
    std::string value; // the first of its values
    // The option as written, for messages: "--output" or "-o".
    std::string given;
    // Every value, for an option that takes several; the one value, for the others.
    std::vector<std::string> values;

    bool IsOperand() const { return name.empty(); }
};

// A command line that breaks the conventions or names an option there is not; the message says
// which and, for a mistyped one, the option meant.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<ScannedArgument> ScanArguments(std::span<const OptionSpec> options,
                                           const std::vector<std::string>& arguments);

// The candidate a mistyped word most likely means (letter case aside, a prefix of one only, else
// the fewest letters added, dropped, changed or swapped, and few enough for the word's length),
// or empty when none is near.
std::string NearestName(std::string_view word, std::span<const std::string_view> candidates);

} // namespace tarnwick::hostopts
