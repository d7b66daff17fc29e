/*
 * Makes the contents of the intro's three files in memory; writing them to disk is left to the
 * caller. makeMedia first handles the user's own files through Maker, which copies a source the
 * intro can use as it stands and has ffmpeg convert the others. Only when none of them failed does
 * it generate samples for the files not given. Each step returns false with its error set, and
 * makeMedia gathers these into one list.
 */
#include "programs/media/media_make.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>

#include "programs/media/media_check.h"
#include "programs/media/media_limits.h"
#include "programs/media/media_probe.h"
#include "programs/media/picture_convert.h"
#include "programs/media/program_run.h"
#include "programs/media/progress_line.h"
#include "programs/media/tune_convert.h"
#include "samples/sample_media.h"
#include "samples/show_format.h"

namespace media {
namespace {

// Tunes at least this long show their progress (on a terminal).
constexpr double kLongTuneSeconds = 30;

bool readWhole(const std::string& file, std::vector<uint8_t>& bytes, std::string& error) {
  // Cleared so that the message can't blame an older failure; if it is still 0 afterwards, the
  // general wording is used. An empty file is no error here.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    error = file + ": " + (errno ? std::strerror(errno) : "cannot be read");
    return false;
  }
  return true;
}

// ffmpeg would wait for ever on a FIFO, and reads no folder: such inputs are
// refused before it runs. A missing file is left to ffmpeg to report.
bool plainInput(const std::string& file, std::string& error) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (stat(file.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return true;
  error = file + (S_ISDIR(info.st_mode) ? ": is a folder, not a file" : ": is not a regular file");
  return false;
}

class Maker {
 public:
  explicit Maker(const MediaOptions& options) : options_(options) {}

  bool picture(const std::string& source, const char* role, NamedFile& out, std::string& error) {
    if (!plainInput(source, error)) return false;
    // A picture that is already as meant keeps its exact bytes and needs no ffmpeg installed.
    if (inspectPicture(role, source).asMeant()) return copied(source, out, error);
    const std::filesystem::path* ffmpeg = program("ffmpeg", source, error);
    SeenPart seen;
    if (!ffmpeg ||
        !convertPicture(*ffmpeg, source, options_.fit, options_.focus, out.bytes, seen, error)) {
      return false;
    }
    out.made = source + ", fitted: the show sees " + describeSeenPart(seen);
    return true;
  }

  bool tune(const std::string& source, NamedFile& out, std::string& error) {
    if (!plainInput(source, error)) return false;
    if (inspectTune(source).asMeant()) return copied(source, out, error);
    const std::filesystem::path* ffmpeg = program("ffmpeg", source, error);
    if (!ffmpeg) return false;
    std::optional<double> total;
    bool showProgress = ProgressLine::stderrIsTerminal();
    if (showProgress) {
      // ffprobe only serves the progress display. Without it the tune is still converted with an
      // unknown total, and the error left behind goes unread because makeMedia looks at it only
      // after a false return.
      if (const auto* ffprobe = program("ffprobe", source, error)) {
        total = probeDuration(*ffprobe, source);
      }
      // A longer source is cut at the longest tune.
      const double longest = double(kMostTuneSamples) / kShowTuneRate;
      if (total) total = std::min(*total, longest);
      // An unknown length counts as long: a 20 s tune shows no progress, but one that can't be
      // measured does.
      showProgress = !total || *total >= kLongTuneSeconds;
    }
    ProgressLine progress(source, total, showProgress);
    std::string note;
    const bool converted = convertTune(
        *ffmpeg, source, [&progress](double seconds) { progress.update(seconds); }, out.bytes, note,
        error);
    // Called whether or not the conversion worked, and before the note, which goes to the same
    // stderr.
    progress.finish();
    if (!note.empty()) std::fprintf(stderr, "drifnox-media: %s\n", note.c_str());
    if (!converted) return false;
    out.made = source + ", converted to " + std::to_string(kShowTuneRate) + " Hz mono Ogg Vorbis";
    return true;
  }

 private:
  static bool copied(const std::string& source, NamedFile& out, std::string& error) {
    out.made = source + ", copied unchanged: the intro uses it as it is";
    return readWhole(source, out.bytes, error);
  }

  // The installed program, found once; null with `error` set when missing.
  const std::filesystem::path* program(const std::string& name, const std::string& source,
                                       std::string& error) {
    // No value means not looked for yet, an empty path means looked for and missing, so a failed
    // search isn't repeated for the next file. Any name but "ffmpeg" shares the ffprobe slot.
    auto& found = name == "ffmpeg" ? ffmpeg_ : ffprobe_;
    if (!found) found = findOnPath(name).value_or(std::filesystem::path());
    if (found->empty()) {
      error = source + ": converting it needs " + name +
              ", which is not installed here (Debian package ffmpeg)";
      return nullptr;
    }
    // Points into this Maker, so it must not be used after the Maker is gone.
    return &*found;
  }

  // A reference: the options must outlive the Maker.
  const MediaOptions& options_;
  std::optional<std::filesystem::path> ffmpeg_;
  std::optional<std::filesystem::path> ffprobe_;
};

}  // namespace

bool makeMedia(const MediaOptions& options, std::vector<NamedFile>& files,
               std::vector<std::string>& errors) {
  Maker maker(options);
  // This order of ka, lo and music is relied on by the indexes below and by the two arrays for the
  // samples.
  files = {{"ka.jp", {}}, {"lo.jp", {}}, {"music.ogg", {}}};
  // The user's files first, each of them even when another fails, so every
  // problem is told at once.
  std::string error;
  if (options.ka && !maker.picture(*options.ka, "ka.jp", files[0], error)) {
    errors.push_back(error);
  }
  if (options.lo && !maker.picture(*options.lo, "lo.jp", files[1], error)) {
    errors.push_back(error);
  }
  if (options.tune && !maker.tune(*options.tune, files[2], error)) errors.push_back(error);
  // Returns before any sample thread starts; `files` may then be partly filled and is not for use.
  if (!errors.empty()) return false;
  // Then our samples for the rest, side by side.
  std::vector<std::future<std::vector<uint8_t>>> samples;
  const std::optional<std::string>* given[] = {&options.ka, &options.lo, &options.tune};
  std::vector<uint8_t> (*const makers[])() = {sampleKa, sampleLo, sampleMusic};
  for (int i = 0; i < 3; ++i) {
    // A given file gets an empty future, which keeps the indexes in step and is passed over by
    // valid() below.
    samples.push_back(*given[i] ? std::future<std::vector<uint8_t>>()
                                : std::async(std::launch::async, makers[i]));
  }
  for (int i = 0; i < 3; ++i) {
    if (samples[i].valid()) {
      // Waits for that sample's thread, and rethrows here if making it threw.
      files[i].bytes = samples[i].get();
      files[i].made = "our sample";
    }
  }
  return true;
}

}  // namespace media
