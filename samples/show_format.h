// The media the intro shows and plays as their makers meant: what the
// sample media are made as and what drifnox-media converts to.
#pragma once

namespace media {

// Pictures: the strips cut every one of the screen's 600 rows, and the wave
// shows 500 columns of each from column 0; 800 x 600 is the screen itself.
constexpr int kShowPictureWidth = 800;
constexpr int kShowPictureHeight = 600;
constexpr int kSeenColumns = 500;  // the screen's 800 columns right of the strips' column 300

// Tunes: one mono stream at twice the playback rate plays whole, at its own
// speed and pitch (its samples paired into the stereo frames played).
constexpr int kShowTuneRate = 22050;
constexpr int kShowTuneChannels = 1;

// Encoder settings of converted media.
constexpr int kConvertedPictureQuality = 95;
constexpr float kConvertedTuneQuality = 0.6f;

}  // namespace media
