// DirectX 7 implementation of platform::Device.
//
// The DirectX DLLs are loaded by name and their creation functions looked up,
// so the executable itself imports only system DLLs and starts (and can say
// what is missing) on a machine without them.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define DIRECTINPUT_VERSION 0x0700
#define DIRECTSOUND_VERSION 0x0700
#include <windows.h>
// WAVEFORMATEX, which the lean windows.h leaves out.
#include <mmsystem.h>

#include <ddraw.h>
#include <dinput.h>
#include <dsound.h>
// d3d.h after ddraw.h: it declares IID_IDirect3D7.
#include <d3d.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/default_device.h"
#include "platform/dx7/dx7_device.h"
#include "platform/dx7/windows_clock.h"
#include "platform/pacing/show_pacer.h"

namespace dx7 {
namespace {

using platform::PixelLock;
using platform::Rect;
using platform::SurfaceResult;

using DirectDrawCreateExFn = HRESULT(WINAPI*)(GUID*, void**, REFIID, IUnknown*);
using DirectInputCreateExFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, void**, IUnknown*);
using DirectSoundCreateFn = HRESULT(WINAPI*)(const GUID*, IDirectSound**, IUnknown*);

template <typename Fn>
Fn lookUp(HMODULE module, const char* name) {
  // Through the generic function pointer type, which converts to any other
  // without a cast-function-type warning.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

template <typename T>
void release(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

SurfaceResult surfaceResult(HRESULT result) {
  if (result == DD_OK) return SurfaceResult::Ok;
  if (result == DDERR_SURFACELOST) return SurfaceResult::Lost;
  return SurfaceResult::Failed;
}

struct Dx7Surface : platform::Surface {
  explicit Dx7Surface(IDirectDrawSurface7* s) : surface(s) {}
  ~Dx7Surface() override { release(surface); }
  IDirectDrawSurface7* surface;
  // A copy of the pixels, rows packed, for copying onto the back buffer by
  // the processor; current while `copyRestores` is the device's count of
  // restores and nothing has drawn on the surface since it was taken.
  std::vector<uint32_t> copy;
  int copyWidth = 0;
  bool copyCurrent = false;
  unsigned copyRestores = 0;
};

struct Dx7Text : platform::TextContext {
  HDC dc = nullptr;
};

struct Dx7Sound : platform::SoundBuffer {
  explicit Dx7Sound(IDirectSoundBuffer* b) : buffer(b) {}
  ~Dx7Sound() override { release(buffer); }
  IDirectSoundBuffer* buffer;
};

IDirectDrawSurface7* ddSurface(platform::Surface* surface) {
  return surface ? static_cast<Dx7Surface*>(surface)->surface : nullptr;
}

// The screen window's activation handler, for the window procedure.
platform::ActivationHandler activationHandler = nullptr;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (activationHandler) activationHandler(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_PAINT:
      ValidateRect(window, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

constexpr const char* windowClassName = "drifnoxScreen";

class Dx7Device final : public platform::Device {
 public:
  ~Dx7Device() override {
    closeSound();
    releaseMouse();
    releaseKeyboard();
    releaseInput();
    releaseDisplay();
    if (window_) DestroyWindow(window_);
    if (activationHandler == handler_) activationHandler = nullptr;
  }

  // --- Files ---------------------------------------------------------------

  bool readFile(const char* name, std::vector<uint8_t>& bytes) override {
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A pipe, console or other device under the file's name is refused like
    // a file that can't be opened: reading one could wait for ever.
    bool ok = GetFileType(file) == FILE_TYPE_DISK && readOpenFile(file, bytes);
    CloseHandle(file);
    return ok;
  }

  // --- Window --------------------------------------------------------------

  bool createWindow(platform::ActivationHandler onActivate) override {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = windowClassName;
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return false;
    }
    handler_ = onActivate;
    activationHandler = onActivate;
    window_ = CreateWindowExA(0, windowClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance, nullptr);
    return window_ != nullptr;
  }

  bool placeWindow(const char* title, int width, int height) override {
    if (!window_) return false;
    return SetWindowTextA(window_, title) &&
           SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void showWindowMaximised() override {
    ShowWindow(window_, SW_SHOWMAXIMIZED);
    EnableWindow(window_, FALSE);
    SetForegroundWindow(window_);
  }

  void hideWindow() override { ShowWindow(window_, SW_HIDE); }
  void showCursor(bool visible) override { ShowCursor(visible ? TRUE : FALSE); }

  void pumpMessages() override {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  // A GUI program gets no console signals; Windows ends it through its own
  // messages, which only Escape answers.
  int endRequest() override { return 0; }

  int messageBox(const char* title, const char* text, int flags) override {
    HWND owner = GetForegroundWindow();
    DWORD process = 0;
    if (owner) GetWindowThreadProcessId(owner, &process);
    if (process != GetCurrentProcessId()) owner = nullptr;
    return MessageBoxA(owner, text, title, static_cast<UINT>(flags));
  }

  // --- Display -------------------------------------------------------------

  bool createDisplay() override {
    if (draw_) return true;
    drawLibrary_ = LoadLibraryA("DDRAW.DLL");
    if (!drawLibrary_) return false;
    auto create = lookUp<DirectDrawCreateExFn>(drawLibrary_, "DirectDrawCreateEx");
    void* object = nullptr;
    if (!create || FAILED(create(nullptr, &object, IID_IDirectDraw7, nullptr))) {
      FreeLibrary(drawLibrary_);
      drawLibrary_ = nullptr;
      return false;
    }
    draw_ = static_cast<IDirectDraw7*>(object);
    return true;
  }

  void releaseDisplay() override {
    releaseFlippingChain();
    release(draw_);
    if (drawLibrary_) {
      FreeLibrary(drawLibrary_);
      drawLibrary_ = nullptr;
    }
  }

  bool queryDirect3D() override {
    if (!draw_) return false;
    void* direct3D = nullptr;
    if (FAILED(draw_->QueryInterface(IID_IDirect3D7, &direct3D)) || !direct3D) return false;
    static_cast<IUnknown*>(direct3D)->Release();
    return true;
  }

  bool setExclusiveMode() override {
    return draw_ && window_ &&
           SUCCEEDED(draw_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
  }

  void setNormalMode() override {
    if (draw_) draw_->SetCooperativeLevel(window_, DDSCL_NORMAL);
  }

  bool setDisplayMode(int width, int height, int bitsPerPixel) override {
    return draw_ && SUCCEEDED(draw_->SetDisplayMode(width, height, bitsPerPixel, 0, 0));
  }

  bool createFlippingChain() override {
    if (!draw_) return false;
    releaseFlippingChain();
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    description.dwBackBufferCount = 1;
    IDirectDrawSurface7* primary = nullptr;
    if (FAILED(draw_->CreateSurface(&description, &primary, nullptr))) return false;
    primary_ = new Dx7Surface(primary);

    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface7* back = nullptr;
    if (FAILED(primary->GetAttachedSurface(&caps, &back))) {
      releaseFlippingChain();
      return false;
    }
    back_ = new Dx7Surface(back);

    pixelFormat_ = DDPIXELFORMAT{};
    pixelFormat_.dwSize = sizeof pixelFormat_;
    if (FAILED(primary->GetPixelFormat(&pixelFormat_))) {
      releaseFlippingChain();
      return false;
    }
    flipFlags_ = displayHasVerticalBlank() ? DDFLIP_WAIT : DDFLIP_WAIT | DDFLIP_NOVSYNC;
    return true;
  }

  void releaseFlippingChain() override {
    endComposing();
    delete back_;
    back_ = nullptr;
    delete primary_;
    primary_ = nullptr;
  }

  platform::Surface* primarySurface() override { return primary_; }
  platform::Surface* backBuffer() override { return back_; }

  bool redInHighByte() override { return primary_ && pixelFormat_.dwRBitMask == 0x00ff0000; }

  // The flip is made at the show's tick and takes effect at the vertical
  // blank after it (drawing into the back buffer waits for that). Where the
  // display has no blank to wait for (Wine), the tick alone paces the show
  // and the flip is asked not to wait for one: under Wine a flip that waits
  // presents the frame through its swap chain, which cost 9 points of a core
  // at 60 frames a second for the same picture.
  SurfaceResult flip() override {
    if (!primary_) return SurfaceResult::Failed;
    endComposing();
    if (!pacer_.waitForTick()) return SurfaceResult::Ok;  // a whole period late: not shown
    return surfaceResult(primary_->surface->Flip(nullptr, flipFlags_));
  }

  void waitForVerticalBlank() override {
    endComposing();
    pacer_.waitForTick();
  }

  void restoreAllSurfaces() override {
    endComposing();
    ++restores_;  // restored pixels are whatever the memory holds: copies are stale
    if (draw_) draw_->RestoreAllSurfaces();
  }

  // --- Surfaces ------------------------------------------------------------

  platform::Surface* createSurface(int width, int height) override {
    if (!draw_ || !primary_ || width <= 0 || height <= 0) return nullptr;
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    description.dwWidth = static_cast<DWORD>(width);
    description.dwHeight = static_cast<DWORD>(height);
    description.ddpfPixelFormat = pixelFormat_;
    IDirectDrawSurface7* surface = nullptr;
    if (FAILED(draw_->CreateSurface(&description, &surface, nullptr))) return nullptr;
    return new Dx7Surface(surface);
  }

  void releaseSurface(platform::Surface* surface) override {
    if (surface == back_) endComposing();
    delete surface;
  }

  // A sprite onto the back buffer is copied by the processor into the back
  // buffer, locked once for all the sprites of a frame: under Wine each
  // BltFast is a trip through its command stream (about 0.8 us, with up to
  // 1200 strips a frame), where a row's copy is a memcpy. The pixels are
  // those BltFast copies (no colour key, no clipping: the runtime clips).
  SurfaceResult blitFast(platform::Surface* target, int x, int y, platform::Surface* sourceSurface,
                         const Rect& source) override {
    IDirectDrawSurface7* to = ddSurface(target);
    IDirectDrawSurface7* from = ddSurface(sourceSurface);
    if (!to || !from) return SurfaceResult::Failed;
    if (target == back_ && sourceSurface != back_ && sourceSurface != primary_) {
      return composeOntoBack(x, y, *static_cast<Dx7Surface*>(sourceSurface), source);
    }
    endComposing();
    touched(target);
    RECT area{source.x, source.y, source.x + source.width, source.y + source.height};
    return surfaceResult(to->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), from, &area,
                                     DDBLTFAST_WAIT | DDBLTFAST_NOCOLORKEY));
  }

  SurfaceResult colourFill(platform::Surface* target, uint32_t pixel) override {
    IDirectDrawSurface7* to = ddSurface(target);
    if (!to) return SurfaceResult::Failed;
    endComposing();
    touched(target);
    DDBLTFX effects{};
    effects.dwSize = sizeof effects;
    effects.dwFillColor = pixel;
    return surfaceResult(
        to->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects));
  }

  SurfaceResult lock(platform::Surface* surface, PixelLock& pixels) override {
    IDirectDrawSurface7* locked = ddSurface(surface);
    if (!locked) return SurfaceResult::Failed;
    endComposing();
    touched(surface);  // the caller may write
    return lockPixels(locked, DDLOCK_WAIT, pixels);
  }

  void unlock(platform::Surface* surface) override {
    if (IDirectDrawSurface7* locked = ddSurface(surface)) locked->Unlock(nullptr);
  }

  // --- Text ----------------------------------------------------------------

  platform::TextContext* getTextContext(platform::Surface* surface) override {
    endComposing();
    touched(surface);
    IDirectDrawSurface7* target = ddSurface(surface);
    HDC dc = nullptr;
    if (!target || FAILED(target->GetDC(&dc))) return nullptr;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetTextAlign(dc, TA_UPDATECP | TA_TOP | TA_LEFT);
    auto* context = new Dx7Text;
    context->dc = dc;
    return context;
  }

  void releaseTextContext(platform::Surface* surface, platform::TextContext* context) override {
    auto* text = static_cast<Dx7Text*>(context);
    if (!text) return;
    if (IDirectDrawSurface7* target = ddSurface(surface)) target->ReleaseDC(text->dc);
    delete text;
  }

  int measureText(platform::TextContext* context, const char* text) override {
    auto* dc = static_cast<Dx7Text*>(context)->dc;
    SIZE size{};
    if (!GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size)) return 0;
    return size.cx;
  }

  int drawText(platform::TextContext* context, int x, int y, const char* text, uint8_t red,
               uint8_t green, uint8_t blue, bool transparent) override {
    auto* dc = static_cast<Dx7Text*>(context)->dc;
    MoveToEx(dc, x, y, nullptr);
    SetTextColor(dc, RGB(red, green, blue));
    SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
    // The current position is where the text starts and is moved past it.
    TextOutA(dc, 0, 0, text, static_cast<int>(std::strlen(text)));
    POINT end{};
    GetCurrentPositionEx(dc, &end);
    return end.x - x;
  }

  // --- Input ---------------------------------------------------------------

  bool createInput() override {
    if (input_) return true;
    if (!inputLibrary_) inputLibrary_ = LoadLibraryA("DINPUT.DLL");
    if (!inputLibrary_) return false;
    auto create = lookUp<DirectInputCreateExFn>(inputLibrary_, "DirectInputCreateEx");
    void* object = nullptr;
    if (!create ||
        FAILED(create(GetModuleHandleA(nullptr), 0x0700, IID_IDirectInput7A, &object, nullptr))) {
      FreeLibrary(inputLibrary_);
      inputLibrary_ = nullptr;
      return false;
    }
    input_ = static_cast<IDirectInput7A*>(object);
    return true;
  }

  // The library stays loaded until the process ends: unloading DINPUT.DLL
  // once its object is released took half a second under Wine, on the way
  // from Escape to the exit.
  void releaseInput() override { release(input_); }

  bool createKeyboard() override {
    keyboard_ = createInputDevice(GUID_SysKeyboard, &c_dfDIKeyboard);
    return keyboard_ != nullptr;
  }

  void releaseKeyboard() override {
    if (keyboard_) keyboard_->Unacquire();
    release(keyboard_);
  }

  bool setKeyboardCooperation() override {
    return keyboard_ &&
           SUCCEEDED(keyboard_->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND));
  }

  bool acquireKeyboard() override { return keyboard_ && SUCCEEDED(keyboard_->Acquire()); }

  void unacquireKeyboard() override {
    if (keyboard_) keyboard_->Unacquire();
  }

  bool readKeyboard(uint8_t state[256]) override {
    return keyboard_ && SUCCEEDED(keyboard_->GetDeviceState(256, state));
  }

  bool createMouse() override {
    mouse_ = createInputDevice(GUID_SysMouse, &c_dfDIMouse);
    return mouse_ != nullptr;
  }

  void unacquireMouse() override {
    if (mouse_) mouse_->Unacquire();
  }

  void releaseMouse() override {
    unacquireMouse();
    release(mouse_);
  }

  void releaseCursorClip() override { ClipCursor(nullptr); }

  // --- Sound ---------------------------------------------------------------

  bool openSound() override {
    if (sound_) return true;
    soundLibrary_ = LoadLibraryA("DSOUND.DLL");
    if (!soundLibrary_) return false;
    auto create = lookUp<DirectSoundCreateFn>(soundLibrary_, "DirectSoundCreate");
    if (!create || FAILED(create(nullptr, &sound_, nullptr)) ||
        FAILED(sound_->SetCooperativeLevel(window_, DSSCL_PRIORITY))) {
      closeSound();
      return false;
    }
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (FAILED(sound_->CreateSoundBuffer(&description, &primarySound_, nullptr))) {
      closeSound();
      return false;
    }
    return true;
  }

  void closeSound() override {
    release(primarySound_);
    release(sound_);
    if (soundLibrary_) {
      FreeLibrary(soundLibrary_);
      soundLibrary_ = nullptr;
    }
  }

  platform::SoundBuffer* createSoundBuffer(const platform::SoundFormat& format, const uint8_t* data,
                                           uint32_t bytes) override {
    if (!sound_ || bytes == 0) return nullptr;
    WAVEFORMATEX wave{};
    wave.wFormatTag = format.formatTag;
    wave.nChannels = format.channels;
    wave.nSamplesPerSec = format.samplesPerSecond;
    wave.nAvgBytesPerSec = format.averageBytesPerSecond;
    wave.nBlockAlign = format.blockAlign;
    wave.wBitsPerSample = format.bitsPerSample;
    wave.cbSize = format.extraBytes;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                          DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = &wave;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(sound_->CreateSoundBuffer(&description, &buffer, nullptr))) return nullptr;
    auto* sound = new Dx7Sound(buffer);
    if (!fill(buffer, data, bytes)) {
      delete sound;
      return nullptr;
    }
    return sound;
  }

  void releaseSoundBuffer(platform::SoundBuffer* sound) override { delete sound; }

  void stopSound(platform::SoundBuffer* sound) override {
    if (IDirectSoundBuffer* buffer = dsBuffer(sound)) buffer->Stop();
  }

  void rewindSound(platform::SoundBuffer* sound) override {
    if (IDirectSoundBuffer* buffer = dsBuffer(sound)) buffer->SetCurrentPosition(0);
  }

  bool playSound(platform::SoundBuffer* sound, bool loop) override {
    IDirectSoundBuffer* buffer = dsBuffer(sound);
    return buffer && SUCCEEDED(buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0));
  }

  bool setSoundFrequency(platform::SoundBuffer* sound, uint32_t framesPerSecond) override {
    IDirectSoundBuffer* buffer = dsBuffer(sound);
    return buffer && SUCCEEDED(buffer->SetFrequency(framesPerSecond));
  }

 private:
  static bool readOpenFile(HANDLE file, std::vector<uint8_t>& bytes) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return false;
    if (static_cast<uint64_t>(size.QuadPart) > platform::kMaxMediaFileBytes) return false;
    try {
      bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      DWORD read = 0;
      if (!ReadFile(file, bytes.data() + done, chunk, &read, nullptr) || read == 0) return false;
      done += read;
    }
    return true;
  }

  IDirectInputDevice7A* createInputDevice(REFGUID guid, const DIDATAFORMAT* format) {
    if (!input_) return nullptr;
    void* object = nullptr;
    if (FAILED(input_->CreateDeviceEx(guid, IID_IDirectInputDevice7A, &object, nullptr))) {
      return nullptr;
    }
    auto* device = static_cast<IDirectInputDevice7A*>(object);
    if (FAILED(device->SetDataFormat(format))) {
      device->Release();
      return nullptr;
    }
    return device;
  }

  // Locks all of `surface` with `flags`; `pixels` tells where its pixels are.
  static SurfaceResult lockPixels(IDirectDrawSurface7* surface, DWORD flags, PixelLock& pixels) {
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    const SurfaceResult result =
        surfaceResult(surface->Lock(nullptr, &description, flags, nullptr));
    if (result != SurfaceResult::Ok) return result;
    pixels.pixels = static_cast<uint32_t*>(description.lpSurface);
    pixels.pitch = static_cast<int>(description.lPitch / 4);
    pixels.width = static_cast<int>(description.dwWidth);
    pixels.height = static_cast<int>(description.dwHeight);
    return SurfaceResult::Ok;
  }

  static void touched(platform::Surface* surface) {
    if (surface) static_cast<Dx7Surface*>(surface)->copyCurrent = false;
  }

  // Takes the surface's pixels into its copy unless the copy is current.
  SurfaceResult takeCopy(Dx7Surface& sprite) {
    if (sprite.copyCurrent && sprite.copyRestores == restores_) return SurfaceResult::Ok;
    PixelLock locked;
    const SurfaceResult result = lockPixels(sprite.surface, DDLOCK_WAIT | DDLOCK_READONLY, locked);
    if (result != SurfaceResult::Ok) return result;
    const int width = locked.width;
    sprite.copy.resize(static_cast<size_t>(width) * static_cast<size_t>(locked.height));
    for (int row = 0; row < locked.height; ++row) {
      std::memcpy(sprite.copy.data() + static_cast<ptrdiff_t>(row) * width,
                  locked.pixels + static_cast<ptrdiff_t>(row) * locked.pitch,
                  static_cast<size_t>(width) * 4);
    }
    sprite.surface->Unlock(nullptr);
    sprite.copyWidth = width;
    sprite.copyCurrent = true;
    sprite.copyRestores = restores_;
    return SurfaceResult::Ok;
  }

  SurfaceResult composeOntoBack(int x, int y, Dx7Surface& sprite, const Rect& source) {
    if (source.width <= 0 || source.height <= 0) return SurfaceResult::Failed;
    const SurfaceResult taken = takeCopy(sprite);
    if (taken != SurfaceResult::Ok) return taken;
    const int spriteHeight = static_cast<int>(sprite.copy.size()) / std::max(sprite.copyWidth, 1);
    if (!composing_) {
      const SurfaceResult result =
          lockPixels(back_->surface, DDLOCK_WAIT | DDLOCK_WRITEONLY, composed_);
      if (result != SurfaceResult::Ok) return result;
      composing_ = true;
    }
    // BltFast refuses a rectangle past either surface's edge.
    if (source.x < 0 || source.y < 0 || source.x + source.width > sprite.copyWidth ||
        source.y + source.height > spriteHeight || x < 0 || y < 0 ||
        x + source.width > composed_.width || y + source.height > composed_.height) {
      return SurfaceResult::Failed;
    }
    for (int row = 0; row < source.height; ++row) {
      const uint32_t* from =
          sprite.copy.data() + static_cast<ptrdiff_t>(source.y + row) * sprite.copyWidth + source.x;
      uint32_t* to = composed_.pixels + static_cast<ptrdiff_t>(y + row) * composed_.pitch + x;
      std::memcpy(to, from, static_cast<size_t>(source.width) * 4);
    }
    return SurfaceResult::Ok;
  }

  // Unlocks the back buffer the sprites were copied into, before anything
  // else draws on, reads or shows it.
  void endComposing() {
    if (!composing_) return;
    composing_ = false;
    back_->surface->Unlock(nullptr);
  }

  // Whether DirectDraw waits for the display's vertical blanks: three waits
  // for the start of a blank span two refreshes, 4 ms even at 500 Hz; where
  // they are over within a millisecond (Wine returns at once) the display
  // gives none. A wait that fails says nothing, and the flip keeps waiting
  // for the blank.
  bool displayHasVerticalBlank() {
    constexpr auto kShorterThanTwoRefreshes = std::chrono::milliseconds(1);
    if (FAILED(draw_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr))) return true;
    const pacing::Nanoseconds first = clock_.now();
    for (int blank = 0; blank < 2; ++blank) {
      if (FAILED(draw_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr))) return true;
    }
    return clock_.now() - first >= kShorterThanTwoRefreshes;
  }

  static IDirectSoundBuffer* dsBuffer(platform::SoundBuffer* sound) {
    return sound ? static_cast<Dx7Sound*>(sound)->buffer : nullptr;
  }

  static bool fill(IDirectSoundBuffer* buffer, const uint8_t* data, uint32_t bytes) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    HRESULT result = buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    if (result == DSERR_BUFFERLOST) {
      buffer->Restore();
      result = buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    }
    if (FAILED(result)) return false;
    std::memcpy(first, data, firstBytes);
    if (second) std::memcpy(second, data + firstBytes, secondBytes);
    return SUCCEEDED(buffer->Unlock(first, firstBytes, second, secondBytes));
  }

  HWND window_ = nullptr;
  platform::ActivationHandler handler_ = nullptr;

  HMODULE drawLibrary_ = nullptr;
  IDirectDraw7* draw_ = nullptr;
  Dx7Surface* primary_ = nullptr;
  Dx7Surface* back_ = nullptr;
  DDPIXELFORMAT pixelFormat_{};
  DWORD flipFlags_ = DDFLIP_WAIT;
  bool composing_ = false;  // the back buffer is locked, composed_ its pixels
  PixelLock composed_;
  unsigned restores_ = 0;
  dx7::WindowsClock clock_;
  pacing::ShowPacer pacer_{clock_};

  HMODULE inputLibrary_ = nullptr;
  IDirectInput7A* input_ = nullptr;
  IDirectInputDevice7A* keyboard_ = nullptr;
  IDirectInputDevice7A* mouse_ = nullptr;

  HMODULE soundLibrary_ = nullptr;
  IDirectSound* sound_ = nullptr;
  IDirectSoundBuffer* primarySound_ = nullptr;
};

}  // namespace

std::unique_ptr<platform::Device> makeDevice() {
  return std::make_unique<Dx7Device>();
}

}  // namespace dx7

namespace platform {

std::unique_ptr<Device> makeDefaultDevice() {
  return dx7::makeDevice();
}

}  // namespace platform
