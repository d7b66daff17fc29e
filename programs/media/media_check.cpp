/*
 * Reports how the intro will use the two pictures and the tune in a folder, and how to put right
 * what falls short. runCheck collects facts from inspectPicture and inspectTune, turns them into
 * one FileReport a file, and prints only when all are gathered, because the suggested command
 * names several files at once. The helpers above it turn numbers into phrases; describePicture and
 * describeTune build the main sentence, while pictureProblem and tuneProblem give the reason a
 * file is not as meant.
 */
#include "programs/media/media_check.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "samples/show_format.h"

namespace media {
namespace {

// The pattern must take exactly one double; text beyond 63 characters is cut off.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// "12.3 s" under a minute, else "m:ss" or "h:mm:ss".
std::string duration(double seconds) {
  // The limit is 59.95 because "%.1f" would print values just above it as "60.0 s"; from there on
  // rounding to whole seconds gives "1:00".
  if (seconds < 59.95) return format("%.1f s", seconds);
  const long whole = std::lround(seconds);
  char text[32];
  // Compares the rounded value, so 3599.6 s becomes "1:00:00" rather than "60:00". In the longer
  // form 3725 s gives "1:02:05".
  if (whole < 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  }
  return text;
}

std::string channelsName(int channels) {
  switch (channels) {
    case 1:
      return "mono";
    case 2:
      return "stereo";
    case 6:
      return "5.1";
    default:
      return std::to_string(channels) + " channels";
  }
}

// "two octaves low", "an octave high", "3.2 semitones low", "at its own pitch".
std::string pitch(double speed) {
  // An octave is a doubling of speed and twelve semitones: 0.5 gives -12, "an octave low". The
  // speed must be above zero for the logarithm to be finite.
  const double semitones = 12 * std::log2(speed);
  const char* way = semitones < 0 ? " low" : " high";
  const double size = std::abs(semitones);
  if (size < 0.05) return "at its own pitch";
  const double octaves = size / 12;
  // Within 0.05 semitones of a whole octave counts as whole: 24.03 semitones is 2.0025 octaves,
  // 0.03 semitones off, so "two octaves".
  if (std::abs(octaves - std::round(octaves)) * 12 < 0.05) {
    // The empty first name makes the index equal the number of octaves.
    static const char* const names[] = {"", "an octave", "two octaves", "three octaves",
                                        "four octaves"};
    const long whole = std::lround(octaves);
    if (whole <= 4) return names[whole] + std::string(way);
    return std::to_string(whole) + " octaves" + way;
  }
  if (size < 12) return format("%.1f semitones", size) + way;
  return format("%.1f octaves", octaves) + way;
}

// Takes counts and prints last indexes: 500 and 600 become "columns 0–499 and rows 0–599".
std::string columnsAndRows(int columns, int rows) {
  return "columns 0–" + std::to_string(columns - 1) + " and rows 0–" + std::to_string(rows - 1);
}

// What the camera's orientation asks for, which the intro does not do.
std::string orientationWish(int orientation) {
  switch (orientation) {
    case 2:
      return "mirrored";
    case 3:
      return "turned upside down";
    case 4:
      return "mirrored upside down";
    case 5:
    case 7:
      return "mirrored and turned a quarter";
    case 6:
      return "turned a quarter to the right";
    case 8:
      return "turned a quarter to the left";
    default:
      return "";
  }
}

// What the intro shows of a loaded picture, and where it falls short.
std::string shownPicture(const PictureFacts& f) {
  const SeenPart part = f.seenPart();
  // A fitted picture needs no account of its size, black edges or orientation, so those notes are
  // left out.
  if (f.fitted)
    return "shown: a picture fitted by drifnox-media; the show sees " + describeSeenPart(part);
  std::string text = "shown: a JPEG of " + std::to_string(f.width) + " × " +
                     std::to_string(f.height) + "; the show sees " +
                     columnsAndRows(f.seenColumns(), f.seenRows()) + ", " + describeSeenPart(part);
  // The width is also the first missing column: with 500 seen, a picture 400 wide leaves columns
  // 400–499 black.
  if (f.width < kSeenColumns) {
    text += "; columns " + std::to_string(f.width) + "–" + std::to_string(kSeenColumns - 1) +
            " of its place are black";
  }
  if (f.height < kShowPictureHeight) {
    text += "; rows " + std::to_string(f.height) + "–" + std::to_string(kShowPictureHeight - 1) +
            " are black";
  }
  if (f.orientation != 1) {
    text += "; its camera marked it to be shown " + orientationWish(f.orientation) +
            ", which the intro ignores";
  }
  return text;
}

// Makes a word that can be pasted into a shell as one argument. Anything outside the plain
// characters is quoted, and an empty word becomes '' so that it doesn't vanish.
std::string shellWord(const std::string& word) {
  bool plain = !word.empty();
  for (char c : word) {
    // The cast matters: isalnum is undefined for negative values, which bytes of UTF-8 can be
    // where char is signed.
    if (!std::isalnum(static_cast<unsigned char>(c)) &&
        std::string("/._-+,=:@%").find(c) == std::string::npos) {
      plain = false;
    }
  }
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct FileReport {
  const char* name;    // in DIR
  const char* option;  // of drifnox-media
  bool asMeant;
  bool keep;  // worth passing to drifnox-media: used as meant already, or convertible
  bool inTheWay;
  std::string description;
  std::string problem;  // when not as meant
};

// Called only for a picture that is not as meant. The first case that fits is told, and the last
// return relies on the ones before it having ruled out everything but a picture that is too small.
std::string pictureProblem(const PictureFacts& f) {
  if (!f.shown) return "the show has black in its place";
  if (f.sideways()) return "it will show sideways";
  if (f.orientation != 1) return "it will not show " + orientationWish(f.orientation);
  if (f.seenPart().share() < 1) {
    return "the show sees only " + describeSeenPart(f.seenPart()) +
           " (the fix fits it to the 500 × 600 seen; --fit contain keeps it whole, --focus "
           "chooses the part kept)";
  }
  return "smaller than the 500 × 600 the pictures are shown at, so the rest is black";
}

std::string tuneProblem(const TuneFacts& f) {
  if (!f.heard) return "the show is silent";
  return "it is not heard whole at its own speed and pitch";
}

// Files used as meant are passed as well, since drifnox-media writes all three and would put its
// sample in place of one left out. With only lo.jp not worth keeping, the command has --ka and
// --tune, and lo.jp becomes the sample.
std::string fixCommand(const std::string& dir, const std::vector<FileReport>& files) {
  std::string command = "drifnox-media " + shellWord(dir);
  for (const FileReport& f : files) {
    if (f.keep) {
      command += std::string(" ") + f.option + " " +
                 shellWord((std::filesystem::path(dir) / f.name).string());
    }
  }
  return command;
}

}  // namespace

std::string describePicture(const PictureFacts& f) {
  if (!f.shown) return "not shown: " + f.notShownBecause;
  return shownPicture(f);
}

std::string describeTune(const TuneFacts& f) {
  if (!f.heard) return "silent: " + f.silentBecause;
  std::string text = "Ogg Vorbis, " + std::to_string(f.rate) + " Hz " + channelsName(f.channels) +
                     ", " + duration(f.fileSeconds()) + ": plays ";
  // The tiny margins here and for the speed below absorb rounding in the divisions, so a whole
  // tune isn't called a part of itself.
  if (f.heardShare() >= 1 - 1e-12) {
    text += "all of it";
  } else {
    text += "its first " + duration(f.heardShare() * f.fileSeconds());
  }
  const double speed = f.speed();
  if (std::abs(speed - 1) < 1e-9) {
    text += " at its own speed and pitch";
  } else {
    text += " at " + percentText(speed) + " speed, " + pitch(speed);
  }
  if (f.channels > f.soundChannels) {
    text += ", its " + std::to_string(f.channels) + " channels jumbled into " +
            channelsName(f.soundChannels);
  }
  return text + "; one pass lasts " + duration(f.passSeconds());
}

// Besides 0 and 1 it returns 2 when `dir` is not a folder; that message goes to stderr, not to
// `out`.
int runCheck(const std::string& dir, std::FILE* out) {
  const std::filesystem::path folder(dir);
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (!std::filesystem::is_directory(status)) {
    if (std::filesystem::exists(status)) {
      std::fprintf(stderr, "drifnox-media: %s is not a folder\n", shellWord(dir).c_str());
    } else {
      std::fprintf(stderr, "drifnox-media: there is no folder %s\n", shellWord(dir).c_str());
    }
    return 2;
  }
  std::vector<FileReport> files;
  for (const char* name : {"ka.jp", "lo.jp"}) {
    const PictureFacts f = inspectPicture(name, folder / name);
    files.push_back({name, name[0] == 'k' ? "--ka" : "--lo", f.asMeant(), f.shown || f.convertible,
                     f.inTheWay, describePicture(f), f.asMeant() ? "" : pictureProblem(f)});
  }
  const TuneFacts t = inspectTune(folder / "music.ogg");
  files.push_back({"music.ogg", "--tune", t.asMeant(), t.heard || t.convertible, t.inTheWay,
                   describeTune(t), t.asMeant() ? "" : tuneProblem(t)});

  bool allAsMeant = true;
  for (const FileReport& f : files) allAsMeant = allAsMeant && f.asMeant;
  // Built once every report is in, and repeated under each problem: running it once deals with all
  // of them.
  const std::string fix = fixCommand(dir, files);
  for (const FileReport& f : files) {
    std::fprintf(out, "%s: %s.\n", f.name, f.description.c_str());
    if (f.asMeant) continue;
    std::fprintf(out, "  problem: %s.\n", f.problem.c_str());
    if (f.inTheWay) {
      std::fprintf(out, "  fix: move %s out of the way, then: %s\n",
                   shellWord((folder / f.name).string()).c_str(), fix.c_str());
    } else {
      std::fprintf(out, "  fix: %s\n", fix.c_str());
    }
    if (!f.keep) {
      // fixCommand left this file out, which is why the command writes the sample instead.
      std::fprintf(out, "       (writes our sample %s; add %s FILE to use your own)\n", f.name,
                   f.option);
    } else if (!f.inTheWay) {
      // The command reads the file from the same folder it writes to, so the original is
      // overwritten.
      std::fprintf(out,
                   "       (it replaces %s by the converted file: copy it elsewhere first to keep "
                   "the original)\n",
                   shellWord((folder / f.name).string()).c_str());
    }
  }
  std::fprintf(out, allAsMeant ? "All three are used as their makers meant.\n"
                               : "Some files are not used as their makers meant.\n");
  return allAsMeant ? 0 : 1;
}

}  // namespace media
