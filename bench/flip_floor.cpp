// drifnox-flip-floor.exe SECONDS sleep|pacer|sound|nosync|nosync-sound: what
// presenting costs before the show draws anything. Opens the 800x600x32
// exclusive screen the intro opens, then for SECONDS flips it 60 times a
// second with nothing drawn, paced either by plain Sleep (the floor any
// DirectDraw program pays) or by the show's pacer and clock; `sound` is the
// Sleep floor while DirectSound loops a buffer the way the intro plays its
// tune (22050 frames a second in the buffer's format, played at 11025), which
// is what the sound system costs any program that plays one. `nosync` flips
// without waiting for a vertical blank (DDFLIP_NOVSYNC), as the intro does
// where the display has none; `nosync-sound` does so while the sound loops.
// Prints the frames flipped and the CPU time used as
// "FRAMES SECONDS CPU_SECONDS".
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define DIRECTSOUND_VERSION 0x0700
#include <windows.h>

#include <mmsystem.h>

#include <ddraw.h>
#include <dsound.h>

#include <cmath>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dx7/windows_clock.h"
#include "platform/pacing/show_pacer.h"

namespace {

using CreateFn = HRESULT(WINAPI*)(GUID*, void**, REFIID, IUnknown*);
using SoundCreateFn = HRESULT(WINAPI*)(const GUID*, IDirectSound**, IUnknown*);

double cpuSeconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto value = [](const FILETIME& t) {
    return static_cast<double>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) * 1e-7;
  };
  return value(kernel) + value(user);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Starts a two-second tone looping in a buffer of the intro's tune format,
// played at 11025 frames a second; false when there is no sound device.
bool startSound(HWND window) {
  auto create = reinterpret_cast<SoundCreateFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(LoadLibraryA("DSOUND.DLL"), "DirectSoundCreate")));
  IDirectSound* sound = nullptr;
  if (!create || FAILED(create(nullptr, &sound, nullptr)) ||
      FAILED(sound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
    return false;
  }
  constexpr DWORD kRate = 22050;
  WAVEFORMATEX wave{};
  wave.wFormatTag = WAVE_FORMAT_PCM;
  wave.nChannels = 2;
  wave.nSamplesPerSec = kRate;
  wave.nAvgBytesPerSec = 4 * kRate;
  wave.nBlockAlign = 4;
  wave.wBitsPerSample = 16;
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                        DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  description.dwBufferBytes = 2 * 4 * kRate;
  description.lpwfxFormat = &wave;
  IDirectSoundBuffer* buffer = nullptr;
  void* data = nullptr;
  DWORD bytes = 0;
  if (FAILED(sound->CreateSoundBuffer(&description, &buffer, nullptr)) ||
      FAILED(buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
    return false;
  }
  auto* samples = static_cast<int16_t*>(data);
  for (DWORD i = 0; i < bytes / 2; ++i) {
    samples[i] = static_cast<int16_t>(8000 * std::sin(i / 2 * 2 * 3.14159265 * 440 / kRate));
  }
  buffer->Unlock(data, bytes, nullptr, 0);
  return SUCCEEDED(buffer->Play(0, 0, DSBPLAY_LOOPING)) && SUCCEEDED(buffer->SetFrequency(11025));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: drifnox-flip-floor SECONDS sleep|pacer|sound|nosync|nosync-sound\n");
    return 2;
  }
  const int seconds = std::atoi(argv[1]);
  const char* mode = argv[2];
  const bool withPacer = std::strcmp(mode, "pacer") == 0;
  const bool withSound = std::strcmp(mode, "sound") == 0 || std::strcmp(mode, "nosync-sound") == 0;
  const DWORD flipFlags =
      std::strncmp(mode, "nosync", 6) == 0 ? DDFLIP_WAIT | DDFLIP_NOVSYNC : DDFLIP_WAIT;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "drifnoxFlipFloor";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "flip floor", WS_POPUP, 0, 0, 800,
                                600, nullptr, nullptr, windowClass.hInstance, nullptr);
  HMODULE library = LoadLibraryA("DDRAW.DLL");
  auto create = reinterpret_cast<CreateFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "DirectDrawCreateEx")));
  IDirectDraw7* draw = nullptr;
  if (!create ||
      FAILED(create(nullptr, reinterpret_cast<void**>(&draw), IID_IDirectDraw7, nullptr))) {
    return 1;
  }
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  description.ddsCaps.dwCaps =
      DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  description.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  if (FAILED(draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) ||
      FAILED(draw->SetDisplayMode(800, 600, 32, 0, 0)) ||
      FAILED(draw->CreateSurface(&description, &primary, nullptr))) {
    return 1;
  }
  ShowWindow(window, SW_SHOWMAXIMIZED);
  if (withSound && !startSound(window)) return 1;

  dx7::WindowsClock clock;
  pacing::ShowPacer pacer(clock);
  const pacing::Nanoseconds start = clock.now();
  const pacing::Nanoseconds end = start + std::chrono::seconds(seconds);
  const double cpuStart = cpuSeconds();
  int frames = 0;
  while (clock.now() < end) {
    pumpMessages();
    if (withPacer) {
      if (!pacer.waitForTick()) continue;
    } else {
      // Sleep to the next 60 Hz tick in whole milliseconds.
      const int64_t due = (frames + 1) * int64_t{1'000'000'000} / 60;
      const int64_t left = due - (clock.now() - start).count();
      if (left > 0) Sleep(static_cast<DWORD>(left / 1'000'000));
    }
    primary->Flip(nullptr, flipFlags);
    ++frames;
  }
  const double elapsed = std::chrono::duration<double>(clock.now() - start).count();
  std::printf("%d %.3f %.3f\n", frames, elapsed, cpuSeconds() - cpuStart);
  primary->Release();
  draw->Release();
  return 0;
}
