// The frame numbers of `--at`: single numbers and inclusive ranges, e.g.
// "1,2,714,1000-1010".
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace capture {

class FrameList {
 public:
  // Nothing when the text is not a comma-separated list of positive numbers
  // and ranges whose first number is not above their last.
  static std::optional<FrameList> parse(const std::string& text);

  bool contains(int frame) const;
  int highest() const;

 private:
  std::vector<std::pair<int, int>> ranges_;  // first and last frame, both included
};

}  // namespace capture
