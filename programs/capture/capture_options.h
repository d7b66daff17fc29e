// The command line of drifnox-capture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "programs/capture/contact_sheet.h"
#include "programs/capture/frame_list.h"

namespace capture {

constexpr int kFramesOfWholeShow = 6300;  // up to and including the signature
constexpr int kHighestRate = 1000;
constexpr int kHighestJobs = 256;
constexpr int kLargestSide = 8192;  // of --size, in pixels

enum class VideoKind { None, Mp4, Mkv };

struct FrameSize {
  int width = 0;
  int height = 0;
};

struct CaptureOptions {
  std::filesystem::path dir;  // empty: stay in the current directory
  int frames = kFramesOfWholeShow;
  int rate = 60;
  std::filesystem::path pngDir;
  std::optional<FrameList> at;  // none: every frame
  std::filesystem::path wav;
  std::filesystem::path video;
  VideoKind videoKind = VideoKind::None;
  std::filesystem::path sheet;
  int sheetShrink = SheetLayout::kDefaultShrink;  // of the sheet's thumbnails
  int jobs = 0;                                   // 0: one per core available
  std::optional<FrameSize> size;                  // of --png and --video; none: as composed
  std::string crf = "18";                         // x264's constant rate factor
  std::string preset = "ultrafast";
};

struct ParsedCommandLine {
  enum class Outcome { Run, Help, Version, UsageError };
  Outcome outcome = Outcome::Run;
  CaptureOptions options;
  std::string reason;  // why it is a usage error
};

// The usage lines, ending in a newline.
const char* usageText();
// One line about each option, for --help.
const char* optionsText();

// Reads the arguments after the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace capture
