/*
 * Turns the capture tool's arguments into CaptureOptions or a usage error. parseCommandLine gives
 * the shared parser the table kOptions and a callback, which notes the option's name and has
 * applyOption pick the setter for its value. A setter judges one value alone and writes the reason
 * when it refuses. Rules that tie options together wait for consistent, which runs once after
 * reading, so they hold in whatever order the options were typed.
 */
#include "programs/capture/capture_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <set>

namespace capture {
namespace {

using Outcome = ParsedCommandLine::Outcome;
// As the highest value for setInRange this lets any int from the lowest up pass, and turns the
// message into "1 or more" instead of a range.
constexpr int kNoLimit = std::numeric_limits<int>::max();
// The message in setCrf and the help in optionsText spell out 51 themselves, so a change here must
// be made there too.
constexpr double kHighestCrf = 51;  // x264's scale for 8-bit video

// x264's presets, fastest first.
const std::vector<std::string> kPresets = {"ultrafast", "superfast", "veryfast", "faster",
                                           "fast",      "medium",    "slow",     "slower",
                                           "veryslow",  "placebo"};

// The whole text must be one decimal int. from_chars skips no blanks and takes no plus sign, and
// it reports empty or overflowing text as an error; the comparison with the end refuses leftovers,
// as in "12x". A minus sign is accepted, so "-5" gives -5 and the range is the caller's to check.
std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The field changes only on success, so a refused value leaves the default in place. For --frames
// 0 the reason reads: --frames wants a whole number 1 or more, not "0".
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

// Only the last ending counts, in any case of letters: "Show.MP4" is Mp4, while "show.mkv.tmp" is
// None. A file named just ".mp4" has no extension to the library and is None as well.
VideoKind videoKindOf(const std::filesystem::path& file) {
  std::string ending = file.extension().string();
  // std::tolower is undefined for negative values, which a plain char can hold for bytes beyond
  // ASCII; hence the unsigned char.
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ending == ".mp4") return VideoKind::Mp4;
  if (ending == ".mkv") return VideoKind::Mkv;
  return VideoKind::None;
}

bool setPath(std::filesystem::path& field, const std::string& value, const char* option,
             std::string& reason) {
  // An empty path is how consistent recognises an output that was not asked for, so an empty value
  // must not pass as a given one.
  if (value.empty()) {
    reason = std::string(option) + " wants a path";
    return false;
  }
  field = value;
  return true;
}

bool setAt(std::optional<FrameList>& field, const std::string& value, std::string& reason) {
  // A list that fails to parse leaves the field empty. Whether the frames lie within the run is
  // left to consistent, since --frames may still follow.
  field = FrameList::parse(value);
  if (!field) {
    reason = "--at wants frame numbers and ranges like 1,2,714,1000-1010, not \"" + value + "\"";
  }
  return field.has_value();
}

bool setVideo(CaptureOptions& options, const std::string& value, std::string& reason) {
  if (!setPath(options.video, value, "--video", reason)) return false;
  // The path and its kind are set together, because later checks ask only for the kind.
  options.videoKind = videoKindOf(options.video);
  if (options.videoKind == VideoKind::None) reason = "--video wants a file ending in .mp4 or .mkv";
  return options.videoKind != VideoKind::None;
}

// "1920x1080".
bool setSize(std::optional<FrameSize>& field, const std::string& value, std::string& reason) {
  // In "1920x1080" the cross is at 4, so the parts are "1920" and "1080". Splitting at the first x
  // leaves "1080x2" as the height of "1920x1080x2", which parseInt refuses.
  const size_t cross = value.find('x');
  const std::string_view text = value;
  const int width = cross == std::string::npos ? 0 : parseInt(text.substr(0, cross)).value_or(0);
  const int height = cross == std::string::npos ? 0 : parseInt(text.substr(cross + 1)).value_or(0);
  // A missing cross or an unreadable number has become 0 by now, so this one range test refuses
  // those too.
  if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide) {
    reason = "--size wants WIDTHxHEIGHT like 1920x1080, each from 1 to " +
             std::to_string(kLargestSide) + ", not \"" + value + "\"";
    return false;
  }
  field = FrameSize{width, height};
  return true;
}

bool setCrf(std::string& field, const std::string& value, std::string& reason) {
  double number = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Written as !(number >= 0) to refuse "nan" as well, which from_chars reads and for which both
  // plain comparisons would be false.
  if (error != std::errc() || end != value.data() + value.size() || !(number >= 0) ||
      number > kHighestCrf) {
    reason = "--crf wants a number from 0 to 51, not \"" + value + "\"";
    return false;
  }
  // The text is kept as typed and the number serves only the check, so "18.5" is passed on without
  // rounding or reformatting.
  field = value;
  return true;
}

bool setPreset(std::string& field, const std::string& value, std::string& reason) {
  // The match is exact: "Medium" is refused.
  if (std::find(kPresets.begin(), kPresets.end(), value) == kPresets.end()) {
    reason = "--preset wants one of x264's presets, ultrafast to placebo, not \"" + value + "\"";
    return false;
  }
  field = value;
  return true;
}

const std::vector<shared::OptionSpec> kOptions = {
    {"--dir", true},         {"--frames", true}, {"--rate", true},  {"--png", true},
    {"--at", true},          {"--wav", true},    {"--video", true}, {"--sheet", true},
    {"--jobs", true},        {"--size", true},   {"--crf", true},   {"--preset", true},
    {"--sheet-shrink", true}};

// One of kOptions and its value.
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
  if (option == "--jobs") return setInRange(o.jobs, value, 1, kHighestJobs, name, reason);
  if (option == "--size") return setSize(o.size, value, reason);
  if (option == "--crf") return setCrf(o.crf, value, reason);
  if (option == "--preset") return setPreset(o.preset, value, reason);
  if (option == "--sheet-shrink") {
    return setInRange(o.sheetShrink, value, 1, SheetLayout::kLargestShrink, name, reason);
  }
  // Only --sheet is left of kOptions here. A name added to the table without its own branch above
  // would have its value stored as the sheet's path.
  return setPath(o.sheet, value, name, reason);
}

// Checks between options, once all are read.
bool consistent(const CaptureOptions& options, const std::set<std::string>& given,
                std::string& reason) {
  if (options.pngDir.empty() && options.wav.empty() && options.video.empty() &&
      options.sheet.empty()) {
    reason =
        "nothing to write: name at least one of --png OUTDIR, --wav FILE, --video FILE, "
        "--sheet FILE";
    return false;
  }
  if (options.at && options.pngDir.empty()) {
    reason = "--at chooses frames for --png, which is missing";
    return false;
  }
  // Comparing the highest frame is enough: --at 1000-1010 with --frames 1005 is refused for 1010.
  // Without --frames the default length is the limit.
  if (options.at && options.at->highest() > options.frames) {
    reason = "--at asks for frame " + std::to_string(options.at->highest()) + " of a run of " +
             std::to_string(options.frames);
    return false;
  }
  // The contact sheet has its own scaling, --sheet-shrink, so --sheet alone gives --size nothing
  // to act on.
  if (options.size && options.pngDir.empty() && options.video.empty()) {
    reason = "--size scales the frames of --png and --video, and neither is given";
    return false;
  }
  const bool mp4 = options.videoKind == VideoKind::Mp4;
  // 4:2:0 stores colour at half the width and height, so both sides must divide by two: 1921x1080
  // is refused for .mp4 but passes for .mkv.
  if (options.size && mp4 && (options.size->width % 2 != 0 || options.size->height % 2 != 0)) {
    reason = "--size for an .mp4 video wants an even width and height (H.264 in 4:2:0)";
    return false;
  }
  // The shrink has a default, so its value cannot tell whether the visitor of the command line set
  // it; the names in given can.
  if (given.count("--sheet-shrink") != 0 && options.sheet.empty()) {
    reason = "--sheet-shrink sizes the thumbnails of --sheet, which is missing";
    return false;
  }
  // These two also have defaults and are looked up in given. They are refused with .mkv too, which
  // is not encoded with x264.
  for (const char* option : {"--crf", "--preset"}) {
    if (given.count(option) != 0 && !mp4) {
      reason = std::string(option) + " sets the H.264 encoder of an .mp4 --video";
      return false;
    }
  }
  return true;
}

}  // namespace

const char* usageText() {
  return "usage: drifnox-capture [--dir DIR] [--frames N] [--rate HZ] [--png OUTDIR]\n"
         "                       [--at LIST] [--wav FILE] [--video FILE] [--sheet FILE]\n"
         "                       [--size WxH] [--sheet-shrink N] [--jobs N] [--crf CRF]\n"
         "                       [--preset PRESET]\n"
         "       drifnox-capture --help | --version\n";
}

// The defaults and ranges in this text are typed by hand, while setInRange builds its messages
// from the constants: a changed limit or default must be changed here as well.
const char* optionsText() {
  return "  --dir DIR        run in DIR, where music.ogg, ka.jp and lo.jp are read\n"
         "                   (default: the current directory when it holds any of\n"
         "                   them, else the sample media installed beside the tool)\n"
         "  --frames N       run N frames; the N-th sees Escape (default 6300, the whole show)\n"
         "  --rate HZ        refresh rate of the emulated display (default 60)\n"
         "  --png OUTDIR     write OUTDIR/frame-NNNNNN.png for every frame, or those of --at\n"
         "  --at LIST        frames for --png, e.g. 1,2,714,1000-1010\n"
         "  --wav FILE       the sound, 16-bit stereo at 48000 Hz (RF64 past 4 GiB)\n"
         "  --video FILE     picture and sound through ffmpeg: .mp4 (H.264, AAC) or\n"
         "                   .mkv (lossless FFV1, FLAC)\n"
         "  --sheet FILE     a PNG contact sheet of the show's turning points\n"
         "  --sheet-shrink N its thumbnails: the frame shrunk N times each way, 1 to 8\n"
         "                   (default 4: 200 x 150; 2 gives 400 x 300, where the\n"
         "                   captions can be read)\n"
         "  --size WxH       --png and --video frames of W x H pixels, e.g. 1920x1080 or\n"
         "                   3840x2160: the player's sharp scaling, the screen enlarged by\n"
         "                   a whole factor, filtered to fit, aspect kept, black borders\n"
         "  --jobs N         threads that scale and compress frames (default: the cores\n"
         "                   available)\n"
         "  --crf CRF        x264's quality for .mp4, 0 (best) to 51 (worst; default 18)\n"
         "  --preset PRESET  x264's speed for .mp4, ultrafast to placebo (default ultrafast,\n"
         "                   the fastest, in the largest files: slower presets make smaller\n"
         "                   ones); always tuned for animation\n"
         "  --version        print the version\n"
         "  --help           print this help\n"
         "\n"
         "An option's value follows it (--frames 100) or an \"=\" (--frames=100); a value\n"
         "that starts with - takes the \"=\" form. -- ends the options.\n"
         "\n"
         "Every output is written under a temporary name beside it and takes its place\n"
         "only when complete: a failed or interrupted run changes no file.\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  std::set<std::string> given;
  ParsedCommandLine parsed = shared::parseOptionsOnly<CaptureOptions>(
      arguments, kOptions,
      [&given](CaptureOptions& options, const std::string& option, const std::string& value,
               std::string& reason) {
        // Noted under the table's name for the option, the spelling consistent looks up.
        given.insert(option);
        return applyOption(options, option, value, reason);
      });
  // Only a result that would start a run is checked; any other outcome is returned as the parser
  // left it, so it is not turned into a "nothing to write" error.
  if (parsed.outcome == Outcome::Run && !consistent(parsed.options, given, parsed.reason)) {
    return ParsedCommandLine::usageError(parsed.reason);
  }
  return parsed;
}

}  // namespace capture
