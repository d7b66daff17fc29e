// A build without a resampler: no stream is ever made, so the mixer plays
// only voices at its output rate.
#include "platform/soft/resample_stream.h"

namespace soft {

const bool kCanResample = false;

ResampleStream* newResampleStream(int, int) {
  return nullptr;
}
void freeResampleStream(ResampleStream*) {}
bool resamplePut(ResampleStream*, const void*, int) {
  return false;
}
int resampleGet(ResampleStream*, void*, int) {
  return -1;
}
int resampleAvailable(ResampleStream*) {
  return 0;
}
bool resampleFlush(ResampleStream*) {
  return false;
}

}  // namespace soft
