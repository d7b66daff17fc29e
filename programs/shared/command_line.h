// The one command-line convention of drifnox, drifnox-capture and
// drifnox-media, getopt_long's:
// - an option takes its value as the next word (--dir media) or after "="
//   (--dir=media); a missing value is refused naming the option. A next word
//   that starts with "-" is not taken as a value (`--png --frames 10` is a
//   missing value, not a folder called "--frames"): join such a value with
//   "=" (--png=-frames) or write it as a path (./-frames);
// - "--" ends the options: every word after it is an operand;
// - -h is --help;
// - an unknown option, a missing value or a value given to an option that
//   takes none is a usage error, beside --help too; on a line free of those,
//   --help or --version (the first given) answers before any value is
//   checked.
// The programs then check the values themselves, in the order given.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shared {

struct OptionSpec {
  const char* name;  // "--dir"
  bool takesValue;
};

struct CommandLine {
  enum class Answer { Run, Help, Version };
  Answer answer = Answer::Run;
  // The options as given, in order: name and value ("" for one that takes
  // no value).
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;
};

// Splits `words` (the arguments after the program's name) by `specs`. On a
// usage error returns why, naming the option or word.
std::optional<std::string> splitCommandLine(const std::vector<std::string>& words,
                                            const std::vector<OptionSpec>& specs,
                                            CommandLine& line);

// What a program that takes options only (no operands) makes of its line.
template <class Options>
struct ParsedLine {
  enum class Outcome { Run, Help, Version, UsageError };
  Outcome outcome = Outcome::Run;
  Options options;
  std::string reason;  // why it is a usage error

  static ParsedLine usageError(std::string why) {
    ParsedLine parsed;
    parsed.outcome = Outcome::UsageError;
    parsed.reason = std::move(why);
    return parsed;
  }
};

// Splits `words` for such a program; `apply(option, value, reason)` takes
// each option in order and returns false with the reason when its value is
// refused. Help and version answer before any value is applied.
template <class Options, class Apply>
ParsedLine<Options> parseOptionsOnly(const std::vector<std::string>& words,
                                     const std::vector<OptionSpec>& specs, Apply apply) {
  using Parsed = ParsedLine<Options>;
  CommandLine line;
  if (auto why = splitCommandLine(words, specs, line)) return Parsed::usageError(std::move(*why));
  Parsed parsed;
  if (line.answer != CommandLine::Answer::Run) {
    parsed.outcome =
        line.answer == CommandLine::Answer::Help ? Parsed::Outcome::Help : Parsed::Outcome::Version;
    return parsed;
  }
  if (!line.operands.empty()) {
    return Parsed::usageError("unexpected argument \"" + line.operands[0] + "\" (options only)");
  }
  for (const auto& [option, value] : line.options) {
    if (!apply(parsed.options, option, value, parsed.reason)) {
      return Parsed::usageError(std::move(parsed.reason));
    }
  }
  return parsed;
}

}  // namespace shared
