/*
 * Compares the output files with each other, with the frames the run will write and with the
 * show's media, and returns a message for the first clash found. Every comparison of places goes
 * through samePlace, which works for files that do not exist yet. Nothing is created or changed
 * here.
 */
#include "programs/capture/output_clash.h"

#include <charconv>
#include <vector>

#include "programs/capture/frame_folder.h"

namespace capture {
namespace {

namespace fs = std::filesystem;

struct Named {
  const char* what;
  fs::path path;
};

// The same file by name, or by a link to it.
bool samePlace(const fs::path& a, const fs::path& b) {
  // Comes first because equivalent reports an error when neither file exists, the usual case for
  // new outputs; there only the names can tell.
  if (a.lexically_normal() == b.lexically_normal()) return true;
  std::error_code failure;
  const bool same = fs::equivalent(a, b, failure);
  return !failure && same;
}

// The frame a "frame-NNNNNN.png" name holds, or 0.
int frameNamed(const std::string& name) {
  constexpr std::string_view kPrefix = "frame-";
  if (name.rfind(kPrefix, 0) != 0) return 0;
  int frame = 0;
  const auto [end, error] =
      std::from_chars(name.data() + kPrefix.size(), name.data() + name.size(), frame);
  // Formatting the number again must give the same name: "frame-000007.png" yields 7, while
  // "frame-7.png" and "frame-000007.txt" parse as 7 but yield 0.
  return error == std::errc() && frame >= 1 && pngName(frame) == name ? frame : 0;
}

bool writesFrame(const CaptureOptions& options, int frame) {
  // Frame 0, which frameNamed returns for other names, is never written. With 100 frames and --at
  // "5,200", only 5 passes.
  return frame >= 1 && frame <= options.frames && (!options.at || options.at->contains(frame));
}

std::optional<std::string> clashWithFrames(const CaptureOptions& options, const Named& file) {
  if (options.pngDir.empty()) return std::nullopt;
  if (samePlace(file.path, options.pngDir)) {
    return std::string(file.what) + " and --png name the same place " + file.path.string();
  }
  // A file inside the PNG folder is fine unless its name is a frame of this run, which the
  // commit's rename would replace.
  if (samePlace(file.path.parent_path(), options.pngDir) &&
      writesFrame(options, frameNamed(file.path.filename().string()))) {
    return std::string(file.what) + " " + file.path.string() + " is one of the frames of --png";
  }
  return std::nullopt;
}

std::optional<std::string> clashWithMedia(const Named& file, const fs::path& mediaDir) {
  for (const char* media : {"music.ogg", "ka.jp", "lo.jp"}) {
    // Links count too: an output that links to music.ogg is refused if the media file exists.
    if (samePlace(file.path, mediaDir / media)) {
      return std::string(file.what) + " would replace the show's own " + media + " in " +
             mediaDir.string();
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> findOutputClash(const CaptureOptions& options,
                                           const fs::path& mediaDir) {
  std::vector<Named> files;
  // Options left empty are skipped, so two unset outputs do not count as the same place.
  if (!options.wav.empty()) files.push_back({"--wav", options.wav});
  if (!options.video.empty()) files.push_back({"--video", options.video});
  if (!options.sheet.empty()) files.push_back({"--sheet", options.sheet});
  for (size_t i = 0; i < files.size(); ++i) {
    // Starting after i checks each pair once and never a file against itself.
    for (size_t j = i + 1; j < files.size(); ++j) {
      if (samePlace(files[i].path, files[j].path)) {
        return std::string(files[i].what) + " and " + files[j].what + " name the same file " +
               files[i].path.string();
      }
    }
    if (auto clash = clashWithFrames(options, files[i])) return clash;
    if (auto clash = clashWithMedia(files[i], mediaDir)) return clash;
  }
  return std::nullopt;
}

}  // namespace capture
