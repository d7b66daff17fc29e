#pragma once

// Sound number of the tune.
constexpr int TuneSound = 0;
// Frames per second the tune always plays at, whatever its file's rate.
constexpr int TunePlaybackRate = 11025;

// Reads and decodes "music.ogg" whole into the tune's sound; a missing or
// undecodable file leaves the intro silent.
void loadTune();

// Starts the tune looping from its first frame at the fixed playback rate.
void startTune();
