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

}  // namespace shared
