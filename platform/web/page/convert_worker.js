// The page's converter, in a worker so that the page stays responsive: a
// visitor's picture is decoded by the browser (its EXIF orientation applied)
// and scaled to the size drifnox-media's fitting asks for, then placed and
// written as a JPEG by drifnox-media's own code (drifnox-convert.wasm).
// A message { id, bytes, fit: 'cover' | 'contain', focus: 0..1 } gets back
// { id, bytes, told } or { id, error }.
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

async function convert({ bytes, fit, focus }) {
  const module = await converter;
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
    const { bytes, told } = await convert(data);
    self.postMessage({ id: data.id, bytes, told }, [bytes.buffer]);
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error && error.message || error) });
  }
};
