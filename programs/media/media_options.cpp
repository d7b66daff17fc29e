/*
 * Turns the argument list of drifnox-media into a MediaOptions or into one error message. The
 * shared splitter cuts the words into named options and operands by kOptions; applyOption then
 * passes an option to the setter for its kind, and the rules about DIR and --check come last. The
 * first problem ends the parse, so the message is about that one alone. The setters for files and
 * --fit take an empty error as success, so error has to be empty when they are called. The usage
 * and help texts are written by hand and must be kept in step with the options.
 */
#include "programs/media/media_options.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "programs/shared/command_line.h"

namespace media {
namespace {

// The flag says whether the option takes a value. A new option needs an entry here and a branch in
// applyOption; without the branch it would fall through to the end and switch on check.
const std::vector<shared::OptionSpec> kOptions = {{"--ka", true},    {"--lo", true},
                                                  {"--tune", true},  {"--fit", true},
                                                  {"--focus", true}, {"--check", false}};

// Stores the value of an option that takes a file, once.
bool setFile(std::optional<std::string>& slot, const std::string& option, const std::string& value,
             std::string& error) {
  // A slot that already holds a file is an error, so a repeated --ka can't silently replace the
  // first one.
  if (slot) {
    error = option + " is given twice";
  } else if (value.empty()) {
    error = option + " needs a file";
  } else {
    slot = value;
  }
  return error.empty();
}

// Leaves fit alone when the value is unknown. Success is read from error, which the caller must
// have cleared beforehand.
bool setFit(Fit& fit, const std::string& value, std::string& error) {
  if (value == "cover") {
    fit = Fit::Cover;
  } else if (value == "contain") {
    fit = Fit::Contain;
  } else {
    error = "--fit is cover or contain, not '" + value + "'";
  }
  return error.empty();
}

// left/top, centre, right/bottom, or a percentage from the left or top.
bool setFocus(double& focus, const std::string& value, std::string& error) {
  // The names of both axes share one table, because the axis that gets cropped isn't known until
  // the picture's shape is: left and top are both 0.
  static const std::pair<const char*, double> names[] = {
      {"left", 0}, {"top", 0}, {"centre", 0.5}, {"center", 0.5}, {"right", 1}, {"bottom", 1}};
  for (const auto& [name, place] : names) {
    if (value == name) {
      focus = place;
      return true;
    }
  }
  // One trailing % is optional, so 30 and 30% both give 0.3. With 30%% one sign is left over,
  // strtod stops at it and the value is refused.
  std::string number = value;
  if (!number.empty() && number.back() == '%') number.pop_back();
  char* end = nullptr;
  const double percent = std::strtod(number.c_str(), &end);
  // The range test is written as a negation so that NaN, which strtod accepts as a word, fails it
  // too. The emptiness test catches a lone %, where strtod would stop at the terminator and return
  // 0.
  if (number.empty() || *end != '\0' || !(percent >= 0 && percent <= 100)) {
    error =
        "--focus is left, centre, right (top, bottom) or a percentage 0-100, not '" + value + "'";
    return false;
  }
  focus = percent / 100;
  return true;
}

bool applyOption(MediaOptions& options, const std::string& name, const std::string& value,
                 bool& check, std::string& error) {
  if (name == "--ka") return setFile(options.ka, name, value, error);
  if (name == "--lo") return setFile(options.lo, name, value, error);
  if (name == "--tune") return setFile(options.tune, name, value, error);
  if (name == "--fit") return setFit(options.fit, value, error);
  if (name == "--focus") return setFocus(options.focus, value, error);
  check = true;  // --check
  return true;
}

}  // namespace

bool parseMediaOptions(int argc, const char* const* argv, MediaOptions& options,
                       std::string& error) {
  // Starts from the defaults, so nothing of an earlier parse survives. After a failure options may
  // be partly filled.
  options = MediaOptions{};
  error.clear();
  shared::CommandLine line;
  // Skips the program's name, which needs argc to be at least 1.
  if (const auto why = shared::splitCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                kOptions, line)) {
    error = *why;
    return false;
  }
  // Help and version return before DIR is looked at, so they work without one.
  if (line.answer != shared::CommandLine::Answer::Run) {
    options.mode = line.answer == shared::CommandLine::Answer::Help ? MediaOptions::Mode::Help
                                                                    : MediaOptions::Mode::Version;
    return true;
  }
  bool check = false;
  // Applied in the order they are held: a later --fit or --focus overwrites an earlier one, while
  // a second --ka, --lo or --tune fails in setFile.
  for (const auto& [name, value] : line.options) {
    if (!applyOption(options, name, value, check, error)) return false;
  }
  if (line.operands.size() != 1) {
    error = line.operands.empty() ? "no DIR given" : "only one DIR, please";
    return false;
  }
  if (line.operands[0].empty()) {
    error = "DIR is empty";
    return false;
  }
  options.dir = line.operands[0];
  if (check) {
    if (options.ka || options.lo || options.tune) {
      error = "--check takes only DIR";
      return false;
    }
    // Set last, once the file options are known to be absent; otherwise the mode stays the
    // default, Write.
    options.mode = MediaOptions::Mode::Check;
  }
  return true;
}

const char* mediaUsage() {
  return "usage: drifnox-media DIR [--ka FILE] [--lo FILE] [--tune FILE] [--fit cover|contain]\n"
         "                     [--focus left|centre|right|PERCENT]\n"
         "       drifnox-media --check DIR\n";
}

// The sizes and limits in this text are typed out, not taken from constants, so a change to one of
// them elsewhere has to be repeated here.
const char* mediaHelp() {
  return "Fills DIR (made if needed) with the intro's three files: ka.jp and lo.jp,\n"
         "the two pictures, and music.ogg, the tune. A file you give is converted\n"
         "with ffmpeg so the intro shows or plays it as you meant. A file you don't\n"
         "give keeps what DIR holds; only one DIR lacks becomes our sample,\n"
         "generated from code. Every file is written, or, if any of them fails,\n"
         "none; a file that is a symbolic link is never written through.\n"
         "\n"
         "  --ka FILE     the first picture (any format ffmpeg reads: JPEG, PNG,\n"
         "                WebP, GIF, BMP, TIFF...), turned upright and fitted to\n"
         "                the 500 x 600 the show sees\n"
         "  --lo FILE     the second picture, the same way\n"
         "  --fit cover   fill the 500 x 600, cropping the overflow (the default)\n"
         "  --fit contain fit the whole picture inside, with black bars\n"
         "  --focus WHERE the part a cover fit keeps: left, centre (the default) or\n"
         "                right (top or bottom for a tall picture), or a percentage:\n"
         "                0 the left or top edge, 100 the right or bottom\n"
         "  --tune FILE   the tune (any format ffmpeg reads: Vorbis, Opus, MP3,\n"
         "                FLAC, WAV, AAC...), made 22050 Hz mono Ogg Vorbis so it\n"
         "                plays whole at its own speed and pitch\n"
         "  --check DIR   say what the intro will do with DIR's three files, and\n"
         "                the command that fixes each problem; exit 0 when all\n"
         "                three are used as meant, 1 otherwise\n"
         "  --help        this text\n"
         "  --version     the version\n"
         "\n"
         "An option's value follows it (--fit contain) or an \"=\" (--fit=contain);\n"
         "a value that starts with - takes the \"=\" form. -- ends the options: a DIR\n"
         "that starts with - comes after it.\n"
         "\n"
         "The intro shows columns 0-499 and rows 0-599 of each picture and plays\n"
         "any tune at 11025 stereo frames a second. A file that already suits it\n"
         "is copied unchanged. A picture of more than 120 megapixels is refused; a\n"
         "tune longer than the intro keeps (12 min 40.9 s) is cut there.\n";
}

}  // namespace media
