#include "programs/media/media_options.h"

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace media {
namespace {

struct Parser {
  MediaOptions& options;
  std::string& error;
  std::vector<std::string> dirs;
  bool check = false;

  bool fail(const std::string& message) {
    error = message;
    return false;
  }

  // Stores the value of an option that takes a file, once.
  bool setFile(std::optional<std::string>& slot, const std::string& option,
               const std::string& value) {
    if (slot) return fail(option + " is given twice");
    if (value.empty()) return fail(option + " needs a file");
    slot = value;
    return true;
  }

  bool setFit(const std::string& value) {
    if (value == "cover") {
      options.fit = Fit::Cover;
    } else if (value == "contain") {
      options.fit = Fit::Contain;
    } else {
      return fail("--fit is cover or contain, not '" + value + "'");
    }
    return true;
  }

  // left/top, centre, right/bottom, or a percentage from the left or top.
  bool setFocus(const std::string& value) {
    static const std::pair<const char*, double> names[] = {
        {"left", 0}, {"top", 0}, {"centre", 0.5}, {"center", 0.5}, {"right", 1}, {"bottom", 1}};
    for (const auto& [name, focus] : names) {
      if (value == name) {
        options.focus = focus;
        return true;
      }
    }
    std::string number = value;
    if (!number.empty() && number.back() == '%') number.pop_back();
    char* end = nullptr;
    const double percent = std::strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0' || !(percent >= 0 && percent <= 100)) {
      return fail("--focus is left, centre, right (top, bottom) or a percentage 0-100, not '" +
                  value + "'");
    }
    options.focus = percent / 100;
    return true;
  }

  // One option with its value; `next` yields the following word when the
  // value is not joined with '='.
  bool option(const std::string& name, const std::optional<std::string>& joined,
              const std::function<std::optional<std::string>()>& next) {
    const bool takesValue = name == "--ka" || name == "--lo" || name == "--tune" ||
                            name == "--fit" || name == "--focus";
    if (!takesValue && joined) return fail(name + " takes no value");
    std::optional<std::string> value = joined;
    if (takesValue && !value) value = next();
    if (takesValue && !value) return fail(name + " needs a value");
    if (name == "--ka") return setFile(options.ka, name, *value);
    if (name == "--lo") return setFile(options.lo, name, *value);
    if (name == "--tune") return setFile(options.tune, name, *value);
    if (name == "--fit") return setFit(*value);
    if (name == "--focus") return setFocus(*value);
    if (name == "--check") {
      check = true;
      return true;
    }
    return fail("unknown option " + name);
  }
};

}  // namespace

bool parseMediaOptions(int argc, const char* const* argv, MediaOptions& options,
                       std::string& error) {
  options = MediaOptions{};
  std::vector<std::string> words(argv + 1, argv + argc);
  // --help and --version stand alone and win over anything else.
  for (const std::string& word : words) {
    if (word == "--") break;
    if (word == "--help" || word == "-h") {
      options.mode = MediaOptions::Mode::Help;
      return true;
    }
    if (word == "--version") {
      options.mode = MediaOptions::Mode::Version;
      return true;
    }
  }
  Parser parser{options, error, {}};
  bool onlyDirs = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (onlyDirs || word.empty() || word[0] != '-' || word == "-") {
      parser.dirs.push_back(word);
      continue;
    }
    if (word == "--") {
      onlyDirs = true;
      continue;
    }
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const std::optional<std::string> joined =
        equals == std::string::npos ? std::nullopt : std::optional(word.substr(equals + 1));
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= words.size()) return std::nullopt;
      return words[++i];
    };
    if (!parser.option(name, joined, next)) return false;
  }
  if (parser.dirs.size() != 1) {
    error = parser.dirs.empty() ? "no DIR given" : "only one DIR, please";
    return false;
  }
  if (parser.dirs[0].empty()) {
    error = "DIR is empty";
    return false;
  }
  options.dir = parser.dirs[0];
  if (parser.check) {
    if (options.ka || options.lo || options.tune) {
      error = "--check takes only DIR";
      return false;
    }
    options.mode = MediaOptions::Mode::Check;
  }
  return true;
}

const char* mediaUsage() {
  return "usage: drifnox-media DIR [--ka FILE] [--lo FILE] [--tune FILE] [--fit cover|contain]\n"
         "                     [--focus left|centre|right|PERCENT]\n"
         "       drifnox-media --check DIR\n";
}

const char* mediaHelp() {
  return "Writes the intro's three files into DIR (made if needed): ka.jp and lo.jp,\n"
         "the two pictures, and music.ogg, the tune. A file you give is converted\n"
         "with ffmpeg so the intro shows or plays it as you meant; a file you don't\n"
         "give is our sample, generated from code. All three are written, or, if\n"
         "any of them fails, none.\n"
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
         "The intro shows columns 0-499 and rows 0-599 of each picture and plays\n"
         "any tune at 11025 stereo frames a second. A file that already suits it\n"
         "is copied unchanged. A picture of more than 120 megapixels is refused; a\n"
         "tune longer than the intro keeps (25 min 21.7 s) is cut there.\n";
}

}  // namespace media
