/*
 * Hands ffmpeg a source file under a plain name: a symbolic link in a new temporary folder, which
 * the destructor removes. open() must have succeeded before inputArguments() is used, and the
 * object must live until ffmpeg has finished reading. messageOf() then turns a failed run into one
 * line that names the source instead of the link.
 */
#include "programs/media/ffmpeg_input.h"

#include <stdlib.h>

#include <cctype>
#include <sstream>
#include <system_error>

namespace media {
namespace {

constexpr size_t kMessageLines = 4;

// The source's extension when it is a plain one (letters and digits).
std::string plainExtension(const std::filesystem::path& source) {
  const std::string extension = source.extension().string();
  // The size counts the dot, so one to eight characters may follow it: ".mp3" is kept, a lone "."
  // is not.
  if (extension.size() < 2 || extension.size() > 9) return {};
  for (size_t i = 1; i < extension.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(extension[i]))) return {};
  }
  return extension;
}

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced
// again. An empty `from` would match everywhere and never end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// remove_all deletes the link itself and does not follow it, so the source stays.
FfmpegInput::~FfmpegInput() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool FfmpegInput::open(const std::filesystem::path& source, std::string& error) {
  std::error_code ec;
  source_ = source;
  // A relative target would be looked up from the link's own folder, hence the absolute path.
  const std::filesystem::path target = std::filesystem::absolute(source, ec);
  std::string pattern =
      (std::filesystem::temp_directory_path(ec) / "drifnox-media-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data())) {
    error = "cannot make a temporary folder for ffmpeg's input";
    return false;
  }
  // Stored before the link is made, so that the destructor removes the folder even when linking
  // fails.
  folder_ = pattern;
  link_ = folder_ / ("input" + plainExtension(source));
  std::filesystem::create_symlink(target, link_, ec);
  if (ec) {
    error = "cannot link " + source.string() + " for ffmpeg: " + ec.message();
    return false;
  }
  return true;
}

std::vector<std::string> FfmpegInput::inputArguments() const {
  // The whitelist stands before -i because ffmpeg applies options to the input that follows them.
  // It keeps a playlist-like source from making ffmpeg open network addresses.
  return {"-protocol_whitelist", "file", "-i", "file:" + link_.string()};
}

std::string FfmpegInput::messageOf(const ProgramResult& result, const std::string& wanted) const {
  if (!result.started) return result.failure;
  if (result.errors.find("matches no streams") != std::string::npos) {
    return source_.string() + ": ffmpeg finds no " + wanted + " in it";
  }
  std::string text = result.errors;
  // The longer form goes first; otherwise "file:" would be left standing before the source's name.
  replaceAll(text, "file:" + link_.string(), source_.string());
  replaceAll(text, link_.string(), source_.string());
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    // ffmpeg's advice on its own command line is no help to our user.
    if (line.empty() || line.rfind("To ignore this", 0) == 0) continue;
    if (!lines.empty() && lines.back() == line) continue;
    lines.push_back(line);
  }
  // Keeps the last lines: of six, the first two go.
  if (lines.size() > kMessageLines) lines.erase(lines.begin(), lines.end() - kMessageLines);
  std::string message;
  for (const std::string& line : lines) message += (message.empty() ? "" : "; ") + line;
  if (message.empty()) {
    message = result.exitCode >= 0
                  ? "ffmpeg failed with exit code " + std::to_string(result.exitCode)
                  : "ffmpeg was stopped by a signal";
  }
  // ffmpeg often starts with the file's name itself.
  const std::string name = source_.string();
  if (message.rfind(name + ": ", 0) == 0) return message;
  return name + ": " + message;
}

}  // namespace media
