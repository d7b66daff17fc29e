/*
 * Splits the words in one pass from left to right, looking options up in the specs and keeping
 * options and operands in the order given. The first usage error ends the pass with its reason,
 * leaving the line part filled and its answer at Run. A request for help or version is held until
 * the whole line has proved free of such errors.
 */
#include "programs/shared/command_line.h"

#include <algorithm>

namespace shared {
namespace {

const OptionSpec* specOf(const std::vector<OptionSpec>& specs, const std::string& name) {
  const auto found = std::find_if(specs.begin(), specs.end(),
                                  [&name](const OptionSpec& spec) { return name == spec.name; });
  return found == specs.end() ? nullptr : &*found;
}

// A lone "-" is no option: it is kept as an operand, or taken as an option's value.
bool looksLikeOption(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

}  // namespace

std::optional<std::string> splitCommandLine(const std::vector<std::string>& words,
                                            const std::vector<OptionSpec>& specs,
                                            CommandLine& line) {
  line = CommandLine{};
  std::optional<CommandLine::Answer> answer;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      line.operands.insert(line.operands.end(), words.begin() + static_cast<ptrdiff_t>(i) + 1,
                           words.end());
      break;
    }
    if (!looksLikeOption(word)) {
      line.operands.push_back(word);
      continue;
    }
    // Only a word starting with "--" is split, at its first "=": --dir=a=b gives --dir and a=b,
    // while -x=1 is looked up whole.
    const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    if ((name == "--help" || name == "-h" || name == "--version") && equals == std::string::npos) {
      if (!answer)
        answer = name == "--version" ? CommandLine::Answer::Version : CommandLine::Answer::Help;
      continue;
    }
    if (name == "--help" || name == "--version") return name + " takes no value";
    const OptionSpec* spec = specOf(specs, name);
    if (!spec) return "unknown option \"" + word + "\"";
    if (!spec->takesValue) {
      if (equals != std::string::npos) return name + " takes no value, not \"" + word + "\"";
      line.options.emplace_back(name, "");
      continue;
    }
    if (equals != std::string::npos) {
      // --dir= gives an empty value, not a missing one.
      line.options.emplace_back(name, word.substr(equals + 1));
      continue;
    }
    if (i + 1 == words.size()) return name + " needs a value";
    if (looksLikeOption(words[i + 1])) {
      return name + " needs a value, and \"" + words[i + 1] + "\" is taken for an option (write " +
             name +
             "=VALUE for a value that starts "
             "with -)";
    }
    // Steps past the value, so the loop doesn't read it again as an operand.
    line.options.emplace_back(name, words[++i]);
  }
  if (answer) line.answer = *answer;
  return std::nullopt;
}

}  // namespace shared
