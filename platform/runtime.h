// The multimedia runtime layer: every operation the intro calls to show,
// play and read anything. Each returns 0 on failure where it has a result.
// The operations run on top of the Device bound by OpenRuntime.
#pragma once

#include <cstdint>

#include "platform/key_states.h"

namespace platform {
class Device;
}

// Opens the runtime layer on a back end: binds it to the device, resets all of
// its state and runs its own set-up (the picture decoder list emptied, the
// object store made, the Ogg Vorbis and then the JPEG decoder registered).
// Opens no device: the start-up checks do that. The device must outlive the
// run.
void OpenRuntime(platform::Device& device);

// Releases the runtime layer in its fixed order: ReleaseAllSounds,
// ShutdownKeyboard, ShutdownSprites3D, ShutdownSprites, FreeObjectStore,
// ShutdownMouse. Each step undoes only what its own set-up made, so it runs
// unchanged after any failed or skipped set-up.
void ShutdownRuntime();

// 1 while the screen window is the active window.
extern int screenActive;

// The scan code of Escape (platform/key_states.h). Tests and tools press
// Escape by this constant too.
constexpr int KeyEscape = platform::kScanCodeEscape;

// Set-up and release, in pairs; OpenRuntime and ShutdownRuntime run the ones
// that the start-up checks do not.
void ResetPictureDecoders();
void InitObjectStore();
void FreeObjectStore();
void RegisterOggDecoder();
int RegisterJpegDecoder();
int InitSprites();
void ShutdownSprites();
int InitKeyboard();
void ShutdownKeyboard();
int InitMouse();
void ShutdownMouse();
int InitSprites3D();
void ShutdownSprites3D();
int InitAudio();
void ReleaseAllSounds();

// Screen.
int OpenScreen(int width, int height, int depth, const char* title);
void FlipBuffers();
int FillScreen(int red, int green, int blue);

// Message box.
int ShowMessage(const char* title, const char* text, int flags);

// Keyboard.
int PollKeyboard();
int IsKeyDown(int key);

// Sprites.
int LoadSpriteFile(int number, const char* fileName, int mode);
int BlitSprite(int number, int x, int y);
int GetSpriteWidth(int number);
int GrabScreenArea(int number, int x, int y, int width, int height, int mode);
int ReleaseSprite(int number);

// 2D text on the back buffer.
using DrawingTarget = intptr_t;
DrawingTarget ScreenOutput();
intptr_t BeginScreenDrawing(DrawingTarget target);
void EndScreenDrawing();
void SetDrawingMode(int mode);
void SetFrontColour(int red, int green, int blue);
void MoveTextCursor(int x, int y);
void DrawTextAtCursor(const char* text);
int MeasureText(const char* text);

// Sound.
int LoadSoundFile(int number, const char* fileName);
int StartSound(int number, int loop);
int SetSoundFrequency(int number, int framesPerSecond);
