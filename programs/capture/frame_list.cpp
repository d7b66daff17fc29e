/*
 * Turns the text into a list of inclusive ranges, a single number becoming a range of one, and
 * answers queries by scanning them. Ranges stay in the order given and may overlap or repeat,
 * which changes no answer. One bad item refuses the whole text.
 */
#include "programs/capture/frame_list.h"

#include <algorithm>
#include <charconv>

namespace capture {
namespace {

std::optional<int> parsePositive(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "7x" fails, as do an empty text, a value too large for int
  // and zero.
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

// "7" or "7-9".
std::optional<std::pair<int, int>> parseItem(std::string_view item) {
  const size_t dash = item.find('-');
  if (dash == std::string_view::npos) {
    const auto frame = parsePositive(item);
    if (!frame) return std::nullopt;
    return std::pair{*frame, *frame};
  }
  const auto first = parsePositive(item.substr(0, dash));
  // Splits at the first dash: "1-2-3" leaves "2-3" here, which parsePositive refuses.
  const auto last = parsePositive(item.substr(dash + 1));
  if (!first || !last || *first > *last) return std::nullopt;
  return std::pair{*first, *last};
}

}  // namespace

std::optional<FrameList> FrameList::parse(const std::string& text) {
  FrameList list;
  std::string_view rest = text;
  for (;;) {
    const size_t comma = rest.find(',');
    // Without a comma, substr takes all that is left. A trailing or doubled comma yields an empty
    // item, which is refused.
    const auto range = parseItem(rest.substr(0, comma));
    if (!range) return std::nullopt;
    list.ranges_.push_back(*range);
    if (comma == std::string_view::npos) return list;
    rest.remove_prefix(comma + 1);
  }
}

bool FrameList::contains(int frame) const {
  return std::any_of(ranges_.begin(), ranges_.end(), [frame](const auto& range) {
    return frame >= range.first && frame <= range.second;
  });
}

int FrameList::highest() const {
  int highest = 0;
  for (const auto& range : ranges_) highest = std::max(highest, range.second);
  return highest;
}

}  // namespace capture
