// The page's converter, in a worker so that the page stays responsive: a
// visitor's picture is decoded by the browser (its EXIF orientation applied)
// and scaled to the size drifnox-media's fitting asks for, then placed and
// written as a JPEG by drifnox-media's own code (drifnox-convert.wasm); a
// tune, decoded and resampled to 22050 Hz by the page (Web Audio lives
// there), is filtered for the show's channels and encoded by drifnox-media's
// Vorbis writer.
// { id, kind: 'picture', bytes, fit: 'cover' | 'contain', focus: 0..1 },
// { id, kind: 'tune-check', bytes } and { id, kind: 'tune', samples } (22050 Hz
// mono, -1..1) get back { id, bytes, told } ({ id, asMeant, told } for a
// check) or { id, error }.
'use strict';

importScripts('drifnox-convert.js');

const converter = createConverter();

// Copies `bytes` into the module's memory for one call.
function withBytes(module, bytes, call) {
  const at = module._malloc(bytes.length);
  try {
    module.HEAPU8.set(bytes, at);
    return call(at);
  } finally {
    module._free(at);
  }
}

function resultOf(module) {
  const at = module._drifnoxResult();
  return module.HEAPU8.slice(at, at + module._drifnoxResultSize());
}

async function scaled(module, bytes, fit) {
  const bitmap = await createImageBitmap(new Blob([bytes]), { imageOrientation: 'from-image' });
  const size = module._malloc(8);
  module._drifnoxFittedSize(bitmap.width, bitmap.height, fit === 'contain' ? 1 : 0, size);
  const [width, height] = module.HEAP32.subarray(size / 4, size / 4 + 2);
  module._free(size);
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d');
  // Transparent parts show as the black they would show over.
  context.fillStyle = '#000';
  context.fillRect(0, 0, width, height);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(bitmap, 0, 0, width, height);
  bitmap.close();
  return { width, height, rgba: context.getImageData(0, 0, width, height).data };
}

function encodeTune(module, samples) {
  const at = module._malloc(samples.length * 4);
  try {
    module.HEAPF32.set(samples, at / 4);
    if (!module._drifnoxEncodeTune(at, samples.length)) throw new Error('the tune is empty');
  } finally {
    module._free(at);
  }
  return { bytes: resultOf(module), told: module.UTF8ToString(module._drifnoxTold()) };
}

async function convert(job) {
  const module = await converter;
  if (job.kind === 'tune-check') {
    const asMeant = withBytes(module, job.bytes, (at) =>
      module._drifnoxTuneAsMeant(at, job.bytes.length)) === 1;
    return { asMeant, told: asMeant ? module.UTF8ToString(module._drifnoxTold()) : '' };
  }
  if (job.kind === 'tune') return encodeTune(module, job.samples);
  return convertPicture(module, job);
}

async function convertPicture(module, { bytes, fit, focus }) {
  if (withBytes(module, bytes, (at) => module._drifnoxPictureAsMeant(at, bytes.length))) {
    return { bytes, told: module.UTF8ToString(module._drifnoxTold()) };
  }
  const { width, height, rgba } = await scaled(module, bytes, fit);
  if (!withBytes(module, rgba, (at) => module._drifnoxFitPicture(at, width, height, focus))) {
    throw new Error('the picture could not be fitted');
  }
  return { bytes: resultOf(module), told: module.UTF8ToString(module._drifnoxTold()) };
}

self.onmessage = async ({ data }) => {
  try {
    const answer = await convert(data);
    self.postMessage({ id: data.id, ...answer }, answer.bytes ? [answer.bytes.buffer] : []);
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error && error.message || error) });
  }
};
