// A user's file handed to ffmpeg under a name it can't misread: ffmpeg takes
// "%d" in a picture's name for a numbered sequence, and a name with a colon
// for a network address. The file is reached through a symbolic link with a
// plain name in a private folder, keeping its extension as a format hint;
// ffmpeg runs in that folder and is given the link's bare name, so no other
// path it sees (not even $TMPDIR's) can be read as a pattern.
//
// ffmpeg opens only that one file: local files only, and only demuxers that
// read a picture or a tune from the file itself (no playlists, no
// concatenation, no devices, which would open other files or wait on them).
// Each run has a time limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/shared/program_run.h"

namespace media {

using shared::ProgramLimits;
using shared::ProgramResult;
using shared::runProgram;

// How long ffmpeg may take over one file: a probe, and a whole conversion.
constexpr std::chrono::seconds kProbeTimeLimit{30};
constexpr std::chrono::seconds kConversionTimeLimit{300};

// The demuxers ffmpeg may use on a user's file.
extern const char* const kAllowedDemuxers;

// The prefix of FfmpegInput's temporary folders in $TMPDIR, followed by the
// owner's process id.
extern const char* const kTemporaryPrefix;

// Removes the temporary folders of drifnox-media runs that ended without
// removing them (killed): those of our user named with a process id that no
// longer runs. Returns how many it removed.
int removeStaleTemporaries();

class FfmpegInput {
 public:
  FfmpegInput() = default;
  ~FfmpegInput();
  FfmpegInput(const FfmpegInput&) = delete;
  FfmpegInput& operator=(const FfmpegInput&) = delete;

  // Makes the link to `source`; false with `error` set when it can't.
  bool open(const std::filesystem::path& source, std::string& error);

  // The arguments that open the file as ffmpeg's (or ffprobe's) only input,
  // reading nothing but local files.
  std::vector<std::string> inputArguments() const;
  // Where and how long ffmpeg runs on the file.
  ProgramLimits limits(std::chrono::seconds timeLimit) const;

  // The error of a failed run: the user's file named first, then what ffmpeg
  // said, in a line or a few, naming the user's file where ffmpeg names the
  // link.
  // `wanted` names the stream asked for ("sound", "picture") for when the
  // file has none.
  std::string messageOf(const ProgramResult& result, const std::string& wanted) const;

 private:
  std::filesystem::path source_;
  std::filesystem::path folder_;
  std::filesystem::path link_;
};

}  // namespace media
