/*
 * Turns the player's arguments into a PlayerOptions, or into a reason for refusing them. The
 * shared parser works from the table of options and passes an option with its value to a callback,
 * which picks the setter for that kind of value. A setter writes its field only once the value has
 * passed; otherwise it fills in the reason and returns false. The usage and help texts are plain
 * literals, so a change to an option, a default or a scale name has to be made there as well.
 */
#include "programs/drifnox/player_options.h"

#include <charconv>
#include <optional>
#include <vector>

namespace sdl {

namespace {

// The whole text must be the number: "75x" stops at the x and gives nothing, as do an empty text,
// a leading space or plus sign, and a number too large for int. "-5" does parse, and is left to
// the caller's range check.
std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Both limits are allowed values: for --display 0 and 63 pass, while 64 is refused and leaves the
// field as it was.
bool setInRange(int& field, const std::string& option, const std::string& value, int lowest,
                int highest, std::string& reason) {
  const auto number = parseInt(value);
  if (!number || *number < lowest || *number > highest) {
    reason = option + " wants a whole number from " + std::to_string(lowest) + " to " +
             std::to_string(highest) + ", not \"" + value + "\"";
    return false;
  }
  field = *number;
  return true;
}

bool setScale(scale::ScaleMode& field, const std::string& value, std::string& reason) {
  if (value == "sharp") {
    field = scale::ScaleMode::Sharp;
  } else if (value == "nearest") {
    field = scale::ScaleMode::Nearest;
  } else if (value == "integer") {
    field = scale::ScaleMode::Integer;
  } else {
    reason = "--scale wants sharp, nearest or integer, not \"" + value + "\"";
    return false;
  }
  return true;
}

// An empty value is refused because an empty path in PlayerOptions means that --dir was not given.
// Whether the folder exists is not looked at here.
bool setDir(std::filesystem::path& field, const std::string& value, std::string& reason) {
  if (value.empty()) {
    reason = "--dir wants a folder";
    return false;
  }
  field = value;
  return true;
}

const std::vector<shared::OptionSpec> kOptions = {
    {"--dir", true}, {"--window", false}, {"--display", true}, {"--rate", true}, {"--scale", true}};

// The last return tests no name, so whatever is not matched above it is taken as --scale. A new
// option with a value needs its own branch before that line, besides its entry in kOptions.
bool applyValue(PlayerOptions& o, const std::string& option, const std::string& value,
                std::string& reason) {
  if (option == "--dir") return setDir(o.dir, value, reason);
  if (option == "--display")
    return setInRange(o.device.display, option, value, 0, kHighestDisplay, reason);
  if (option == "--rate")
    return setInRange(o.device.showRate, option, value, 1, kHighestShowRate, reason);
  return setScale(o.device.scale, value, reason);
}

}  // namespace

const char* playerUsageText() {
  return "usage: drifnox [--dir DIR] [--window] [--display N] [--rate HZ]\n"
         "               [--scale sharp|nearest|integer]\n"
         "       drifnox --help | --version\n";
}

const char* playerHelpText() {
  return "Plays the intro full screen until Escape is held. Alt+Enter switches between\n"
         "full screen and a window while it runs.\n"
         "\n"
         "  --dir DIR       read music.ogg, ka.jp and lo.jp from DIR (default: the\n"
         "                  current directory when it holds any of them, else the\n"
         "                  sample media installed in ../share/drifnox/media beside\n"
         "                  the program, e.g. /usr/share/drifnox/media)\n"
         "  --window        an ordinary resizable window, 800 x 600 at first\n"
         "  --display N     the display to use, 0 being the first (default 0)\n"
         "  --rate HZ       frames per second of the show (default 60)\n"
         "  --scale MODE    sharp (default): pixels enlarged by a whole factor, then\n"
         "                  smoothed down to fit; nearest: plain nearest-neighbour;\n"
         "                  integer: the largest whole factor, black borders around it\n"
         "  --help          this text\n"
         "  --version       the program's version\n"
         "\n"
         "An option's value follows it (--rate 75) or an \"=\" (--rate=75); a value\n"
         "that starts with - takes the \"=\" form. -- ends the options.\n";
}

ParsedPlayerCommandLine parsePlayerCommandLine(const std::vector<std::string>& arguments) {
  return shared::parseOptionsOnly<PlayerOptions>(
      arguments, kOptions,
      [](PlayerOptions& options, const std::string& option, const std::string& value,
         std::string& reason) {
        // --window is the one option in the table without a value, so it is dealt with here and
        // never reaches applyValue.
        if (option != "--window") return applyValue(options, option, value, reason);
        options.device.window = true;
        return true;
      });
}

}  // namespace sdl
