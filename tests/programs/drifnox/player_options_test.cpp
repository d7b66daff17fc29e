/*
 * Checks how the player's command line becomes options or a refusal, without opening a device. The
 * tests hand parsePlayerCommandLine the words after the program's name, then look at the outcome
 * first: the options matter for Run, the reason for UsageError. They share no state, so they can
 * run in any order. The last test instead searches the usage and help texts for the option names.
 */
#include "programs/drifnox/player_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdl::ParsedPlayerCommandLine;
using Outcome = ParsedPlayerCommandLine::Outcome;

TEST(PlayerOptions, NoneIsTheIntroAsItWas) {
  const auto parsed = sdl::parsePlayerCommandLine({});
  EXPECT_EQ(parsed.outcome, Outcome::Run);
  EXPECT_TRUE(parsed.options.dir.empty());
  EXPECT_FALSE(parsed.options.device.window);
  EXPECT_EQ(parsed.options.device.display, 0);
  EXPECT_EQ(parsed.options.device.showRate, 60);
  EXPECT_EQ(parsed.options.device.scale, scale::ScaleMode::Sharp);
}

TEST(PlayerOptions, ValuesAsNextArgumentOrAfterEquals) {
  // Both lists hold the same settings in a different order and spelling, so one set of
  // expectations serves for both.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--window", "--display", "1", "--rate", "75", "--scale", "nearest", "--dir", "media"},
           {"--scale=nearest", "--rate=75", "--window", "--dir=media", "--display=1"}}) {
    const auto parsed = sdl::parsePlayerCommandLine(arguments);
    ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.reason;
    EXPECT_EQ(parsed.options.dir, "media");
    EXPECT_TRUE(parsed.options.device.window);
    EXPECT_EQ(parsed.options.device.display, 1);
    EXPECT_EQ(parsed.options.device.showRate, 75);
    EXPECT_EQ(parsed.options.device.scale, scale::ScaleMode::Nearest);
  }
  EXPECT_EQ(sdl::parsePlayerCommandLine({"--scale", "integer"}).options.device.scale,
            scale::ScaleMode::Integer);
  // A repeated option is no error: the last value wins, here 144 over 50.
  EXPECT_EQ(sdl::parsePlayerCommandLine({"--rate", "50", "--rate", "144"}).options.device.showRate,
            144);
}

TEST(PlayerOptions, HelpAndVersionAnswerWhereverTheyStand) {
  EXPECT_EQ(sdl::parsePlayerCommandLine({"--help"}).outcome, Outcome::Help);
  // Help is answered even after another valid option, so parsing may not settle on Run before the
  // last word is read.
  EXPECT_EQ(sdl::parsePlayerCommandLine({"--window", "-h"}).outcome, Outcome::Help);
  EXPECT_EQ(sdl::parsePlayerCommandLine({"--rate", "30", "--version"}).outcome, Outcome::Version);
}

TEST(PlayerOptions, RefusesWhatItDoesNotKnowSayingWhat) {
  // The numbers sit just outside the accepted ranges: 0 and 1001 for the rate, -1 and 64 for the
  // display. "60Hz" shows that a number with text after it is refused whole, and "Sharp" that
  // scale names are matched with their case. An empty value is refused in both spellings, as in
  // `--rate=` and `--dir ""`.
  const struct {
    std::vector<std::string> arguments;
    std::string named;  // the reason mentions this
  } cases[] = {
      {{"--fullscreen"}, "--fullscreen"},
      {{"-w"}, "-w"},
      {{"media"}, "media"},
      {{"--window=yes"}, "--window=yes"},
      {{"--rate"}, "--rate needs a value"},
      {{"--dir"}, "--dir needs a value"},
      {{"--rate", "0"}, "--rate"},
      {{"--rate", "1001"}, "1001"},
      {{"--rate", "60Hz"}, "60Hz"},
      {{"--rate="}, "--rate"},
      {{"--display", "-1"}, "--display"},
      {{"--display", "64"}, "64"},
      {{"--scale", "smooth"}, "smooth"},
      {{"--scale", "Sharp"}, "Sharp"},
      {{"--dir", ""}, "--dir"},
  };
  for (const auto& c : cases) {
    const auto parsed = sdl::parsePlayerCommandLine(c.arguments);
    EXPECT_EQ(parsed.outcome, Outcome::UsageError) << c.arguments[0];
    EXPECT_NE(parsed.reason.find(c.named), std::string::npos) << parsed.reason;
  }
}

TEST(PlayerOptions, HelpNamesEveryOption) {
  // The two texts are searched as one, so an option may be described in either.
  const std::string help = std::string(sdl::playerUsageText()) + sdl::playerHelpText();
  for (const char* option : {"--dir", "--window", "--display", "--rate", "--scale", "--help",
                             "--version", "Alt+Enter"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
