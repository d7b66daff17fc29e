#pragma once

// Sprite numbers of the cut: the picture being cut, and each picture's
// first strip (its strip for screen row k is firstStrip + k).
constexpr int PictureSprite = 1000;
constexpr int FirstStripA = 0;
constexpr int FirstStripB = 600;
constexpr int StripsPerPicture = 600;

// Cuts "ka.jp" into strips 0 to 599 and "lo.jp" into strips 600 to 1199,
// leaving the back buffer black.
void buildStrips();

// Draws the picture at the top-left corner of the back buffer and grabs
// each of its 600 screen rows as a strip sprite.
void cutPicture(const char* fileName, int firstStrip);
