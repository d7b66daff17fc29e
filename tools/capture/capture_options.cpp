/*
 * Turns the words of the command line into checked options, a request for help, or the reason for
 * the first mistake found. parseCommandLine takes an option and its value at a time and passes
 * them to applyOption, which picks the setter that checks the value and fills the field. Rules
 * that involve two options wait until all words are read, so the options may come in any order.
 */
#include "tools/capture/capture_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <set>

namespace capture {
namespace {

using Outcome = ParsedCommandLine::Outcome;
// Also tells setInRange to word its message as "or more" instead of naming an upper bound.
constexpr int kNoLimit = std::numeric_limits<int>::max();

// The whole text must be the number: "60" gives 60, while "60x", "+60", " 60" and the empty string
// give nothing. A number too large for int is refused as well.
std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The field changes only when the value is accepted. For --frames 0 the reason reads: --frames
// wants a whole number 1 or more, not "0".
bool setInRange(int& field, const std::string& value, int lowest, int highest, const char* option,
                std::string& reason) {
  const auto number = parseInt(value);
  if (!number || *number < lowest || *number > highest) {
    const std::string range =
        highest == kNoLimit ? std::to_string(lowest) + " or more"
                            : "from " + std::to_string(lowest) + " to " + std::to_string(highest);
    reason = std::string(option) + " wants a whole number " + range + ", not \"" + value + "\"";
    return false;
  }
  field = *number;
  return true;
}

VideoKind videoKindOf(const std::filesystem::path& file) {
  std::string ending = file.extension().string();
  // tolower is undefined for negative values, which a plain char can hold for bytes outside ASCII,
  // hence the unsigned char. Show.MP4 counts as .mp4.
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ending == ".mp4") return VideoKind::Mp4;
  if (ending == ".mkv") return VideoKind::Mkv;
  return VideoKind::None;
}

// An empty path in the options means that the output was not asked for, so an empty value is
// refused here instead of silently turning the output off.
bool setPath(std::filesystem::path& field, const std::string& value, const char* option,
             std::string& reason) {
  if (value.empty()) {
    reason = std::string(option) + " wants a path";
    return false;
  }
  field = value;
  return true;
}

// A list that doesn't parse leaves the field empty, just as if --at had not been given; the false
// result is what tells the two apart.
bool setAt(std::optional<FrameList>& field, const std::string& value, std::string& reason) {
  field = FrameList::parse(value);
  if (!field) {
    reason = "--at wants frame numbers and ranges like 1,2,714,1000-1010, not \"" + value + "\"";
  }
  return field.has_value();
}

// The kind is stored beside the path, so the outputs need not look at the file's ending again.
bool setVideo(CaptureOptions& options, const std::string& value, std::string& reason) {
  if (!setPath(options.video, value, "--video", reason)) return false;
  options.videoKind = videoKindOf(options.video);
  if (options.videoKind == VideoKind::None) reason = "--video wants a file ending in .mp4 or .mkv";
  return options.videoKind != VideoKind::None;
}

// A name added here needs its own line in applyOption too, where whatever is left over at the end
// is taken for --sheet.
const std::set<std::string> kOptionsWithValues = {"--dir", "--frames", "--rate",  "--png",
                                                  "--at",  "--wav",    "--video", "--sheet"};

// One of kOptionsWithValues and its value.
bool applyOption(CaptureOptions& o, const std::string& option, const std::string& value,
                 std::string& reason) {
  const char* name = option.c_str();
  if (option == "--dir") return setPath(o.dir, value, name, reason);
  if (option == "--frames") return setInRange(o.frames, value, 1, kNoLimit, name, reason);
  if (option == "--rate") return setInRange(o.rate, value, 1, kHighestRate, name, reason);
  if (option == "--png") return setPath(o.pngDir, value, name, reason);
  if (option == "--at") return setAt(o.at, value, reason);
  if (option == "--wav") return setPath(o.wav, value, name, reason);
  if (option == "--video") return setVideo(o, value, reason);
  return setPath(o.sheet, value, name, reason);
}

// Checks between options, once all are read.
bool consistent(const CaptureOptions& options, std::string& reason) {
  if (options.at && options.pngDir.empty()) {
    reason = "--at chooses frames for --png, which is missing";
    return false;
  }
  // The last frame itself may be chosen: with --frames 100, --at 100 passes and --at 101 fails.
  // Without --frames the default length counts.
  if (options.at && options.at->highest() > options.frames) {
    reason = "--at asks for frame " + std::to_string(options.at->highest()) + " of a run of " +
             std::to_string(options.frames);
    return false;
  }
  return true;
}

// Starts from a fresh result, so options read before the mistake are not handed on.
ParsedCommandLine usageError(std::string reason) {
  ParsedCommandLine parsed;
  parsed.outcome = Outcome::UsageError;
  parsed.reason = std::move(reason);
  return parsed;
}

}  // namespace

const char* usageText() {
  return "drifnox-capture [--dir DIR] [--frames N] [--rate HZ] [--png OUTDIR] [--at LIST]\n"
         "                [--wav FILE] [--video FILE] [--sheet FILE]\n";
}

const char* optionsText() {
  return "  --dir DIR      run in DIR, where music.ogg, ka.jp and lo.jp are read\n"
         "  --frames N     run N frames; the N-th sees Escape (default 6300, the whole show)\n"
         "  --rate HZ      refresh rate of the emulated display (default 60)\n"
         "  --png OUTDIR   write OUTDIR/frame-NNNNNN.png for every frame, or those of --at\n"
         "  --at LIST      frames for --png, e.g. 1,2,714,1000-1010\n"
         "  --wav FILE     the sound, 16-bit stereo at 48000 Hz\n"
         "  --video FILE   picture and sound through ffmpeg: .mp4 (H.264, AAC) or\n"
         "                 .mkv (lossless FFV1, FLAC)\n"
         "  --sheet FILE   a PNG contact sheet of the show's turning points\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Help wins as soon as it is reached, and later words are not checked; a mistake before it is
    // reported instead. After an option that takes a value it is just that value: --dir --help
    // names a folder called "--help".
    if (option == "--help" || option == "-h") {
      parsed.outcome = Outcome::Help;
      return parsed;
    }
    if (kOptionsWithValues.count(option) == 0) {
      return usageError("unknown option \"" + option + "\"");
    }
    // Has to come before ++i below, which would otherwise read past the last word.
    if (i + 1 == arguments.size()) return usageError(option + " needs a value");
    // An option given twice is applied twice, and the later value replaces the earlier one.
    if (!applyOption(parsed.options, option, arguments[++i], parsed.reason)) {
      return usageError(parsed.reason);
    }
  }
  if (!consistent(parsed.options, parsed.reason)) return usageError(parsed.reason);
  return parsed;
}

}  // namespace capture
