// Measures the page in headless Chromium (run through bench/web_bench.sh):
// - frames per second over 20 s, past start-up: the show's frames (each
//   present) and the animation frames that showed a new one, against the
//   page's own animation frame rate as the baseline;
// - the main thread's busy share over the same 20 s (Chromium's task time
//   per wall-clock time), against a page that only puts an 800 x 600 image
//   on a 2D canvas every animation frame, as the show's presents do;
// - drifnox.wasm and drifnox.js, raw and gzipped (level 9), against the
//   300 KB target;
// - the time from navigation to the first lit frame (the first present with
//   a pixel that is not black), against a page from the same server that
//   puts one 800 x 600 image on a canvas as soon as its script runs (target
//   4x); the median of kLoads fresh loads of each, interleaved, with the
//   median time each step of the show's start-up ended (--first-lit measures
//   only this).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { openPage, runTest, sleep, tempDir, waitForState, webDir } from '../tests/web/lib.mjs';

const kSpanMs = 20000;
const kSettleMs = 2000;
const kSizeTargetBytes = 300e3;
const kLoads = 5;

// A page that lights one 800 x 600 canvas at once: the least a page that
// shows an image through putImageData takes from navigation.
const kOneImagePage = `<!doctype html>
<html><head><meta charset="utf-8"><title>one image</title></head>
<body style="margin:0;background:#000">
<canvas id="canvas" width="800" height="600"></canvas>
<script>
  const context = document.getElementById('canvas').getContext('2d');
  const image = context.createImageData(800, 600);
  new Int32Array(image.data.buffer).fill(0xff406080);
  context.putImageData(image, 0, 0);
</script>
</body></html>
`;

// Counts presents and animation frames, and notes the first lit present.
function countFrames() {
  const counts = { presents: 0, animationFrames: 0, shownFrames: 0, firstLitMs: null };
  window.frameCounts = counts;
  let presentedSinceFrame = false;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    counts.presents += 1;
    presentedSinceFrame = true;
    if (counts.firstLitMs === null) {
      const data = image.data;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] || data[i + 1] || data[i + 2]) {
          counts.firstLitMs = performance.now();
          break;
        }
      }
    }
    return put.call(this, image, ...rest);
  };
  const onFrame = () => {
    counts.animationFrames += 1;
    if (presentedSinceFrame) counts.shownFrames += 1;
    presentedSinceFrame = false;
    requestAnimationFrame(onFrame);
  };
  requestAnimationFrame(onFrame);
}

// Notes when each step of the page's start-up ends, on the page's clock
// (milliseconds from navigation): the program compiled and instantiated, the
// sound opened (its first script processor), the screen opened (the title
// set), the tune started (an audio context made at its rate), the first
// present and the first lit one. The fetches' ends come from the page's
// resource timing.
function notePhases() {
  const marks = {};
  window.startMarks = marks;
  const mark = (name) => {
    if (!(name in marks)) marks[name] = performance.now();
  };
  const wrapPromise = (owner, name, startMark, endMark) => {
    const original = owner[name];
    if (!original) return;
    owner[name] = function (...args) {
      mark(startMark);
      return original.apply(this, args).then((result) => {
        mark(endMark);
        return result;
      });
    };
  };
  wrapPromise(WebAssembly, 'compileStreaming', 'compile start', 'compiled');
  wrapPromise(WebAssembly, 'compile', 'compile start', 'compiled');
  wrapPromise(WebAssembly, 'instantiate', 'instantiate start', 'instantiated');
  const createProcessor = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    mark('sound opened' in marks ? 'tune started' : 'sound opened');
    return createProcessor.apply(this, args);
  };
  const title = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
  Object.defineProperty(document, 'title', {
    configurable: true,
    get() { return title.get.call(this); },
    set(value) {
      mark('screen opened');
      title.set.call(this, value);
    },
  });
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    mark('first present');
    return put.apply(this, args);
  };
}

// The baseline page: every animation frame, 800 x 600 pixels copied into an
// ImageData, made opaque and put on the canvas.
function presentOnly() {
  const canvas = document.createElement('canvas');
  canvas.width = 800;
  canvas.height = 600;
  document.body.appendChild(canvas);
  const context = canvas.getContext('2d');
  const image = context.createImageData(800, 600);
  const source = new Int32Array(800 * 600).fill(0x00406080);
  const pixels32 = new Int32Array(image.data.buffer);
  const onFrame = () => {
    pixels32.set(source);
    for (let i = 3; i < image.data.length; i += 4) image.data[i] = 0xff;
    context.putImageData(image, 0, 0);
    requestAnimationFrame(onFrame);
  };
  requestAnimationFrame(onFrame);
}

const taskSeconds = async (page) => (await page.metrics()).TaskDuration;
const ratio = (value, baseline) => (baseline > 0 ? (value / baseline).toFixed(2) : 'n/a');

// Busy share of the main thread over `ms`.
async function busyShare(page, ms) {
  const startTask = await taskSeconds(page);
  const start = Date.now();
  await sleep(ms);
  return (await taskSeconds(page) - startTask) / ((Date.now() - start) / 1000);
}

function sizes() {
  let raw = 0;
  let gzipped = 0;
  for (const name of ['drifnox.wasm', 'drifnox.js']) {
    const bytes = fs.readFileSync(path.join(webDir(), name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`  ${name}: ${bytes.length} bytes, ${packed} gzipped`);
    raw += bytes.length;
    gzipped += packed;
  }
  return { raw, gzipped };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The page's fetches, each ended at (ms from navigation), by file name.
function fetchEnds() {
  const ends = {};
  const navigation = performance.getEntriesByType('navigation')[0];
  if (navigation) ends['index.html fetched'] = navigation.responseEnd;
  for (const entry of performance.getEntriesByType('resource')) {
    ends[`${new URL(entry.name).pathname.slice(1)} fetched`] = entry.responseEnd;
  }
  return ends;
}

// Milliseconds from navigation to the first lit present of a fresh page,
// and when each step of its start-up ended (notePhases, fetchEnds).
async function firstLit(chromium, url) {
  const beforeLoad = `${countFrames}\n${notePhases}\ncountFrames();\nnotePhases();`;
  const page = await openPage(chromium, url, { beforeLoad });
  const start = Date.now();
  let lit = null;
  while (lit === null && Date.now() - start < 20000) {
    lit = await page.evaluate(() => window.frameCounts.firstLitMs);
    if (lit === null) await sleep(20);
  }
  const phases = await page.evaluate(fetchEnds);
  Object.assign(phases, await page.evaluate(() => window.startMarks));
  await page.close();
  if (lit === null) throw new Error(`${url} lit nothing within 20 s`);
  return { lit, phases: { ...phases, 'first lit present': lit } };
}

// Each step's median end over the loads, in the order they came.
function printPhases(loads) {
  const names = [...new Set(loads.flatMap((phases) => Object.keys(phases)))]
    .filter((name) => loads.every((phases) => name in phases));
  const medians = names.map((name) => [name, median(loads.map((phases) => phases[name]))])
    .sort((a, b) => a[1] - b[1]);
  console.log('the show\'s start-up, median ms from navigation at which each step ended:');
  let before = 0;
  for (const [name, ms] of medians) {
    console.log(`  ${name.padEnd(22)} ${ms.toFixed(1).padStart(7)}  (+${(ms - before).toFixed(1)})`);
    before = ms;
  }
}

// Prints the first lit frame against the one-image page, and when the
// show's start-up steps ended.
function reportFirstLit(show, oneImage) {
  printPhases(show.map(({ phases }) => phases));
  const showLit = show.map(({ lit }) => lit);
  const oneImageLit = oneImage.map(({ lit }) => lit);
  const litShow = median(showLit);
  const litOne = median(oneImageLit);
  console.log(`first lit frame ${litShow.toFixed(0)} ms after navigation ` +
              `(${showLit.map((ms) => ms.toFixed(0)).join(', ')}), ratio to one putImageData ` +
              `(${litOne.toFixed(0)} ms: ${oneImageLit.map((ms) => ms.toFixed(0)).join(', ')}): ` +
              `${ratio(litShow, litOne)} (target 4)`);
}

// With --first-lit, only the time to the first lit frame is measured.
const firstLitOnly = process.argv.includes('--first-lit');

runTest(async ({ server, browser }) => {
  const extra = tempDir();
  fs.writeFileSync(path.join(extra, 'one-image.html'), kOneImagePage);
  const { url } = await server({ dirs: [extra] });
  const chromium = await browser();

  const show = [];
  const oneImage = [];
  for (let load = 0; load < kLoads; ++load) {
    show.push(await firstLit(chromium, url));
    oneImage.push(await firstLit(chromium, `${url}one-image.html`));
  }
  if (firstLitOnly) {
    reportFirstLit(show, oneImage);
    return;
  }

  const baseline = await openPage(chromium, 'about:blank');
  await baseline.evaluate(presentOnly);
  await sleep(1000);
  const baselineBusy = await busyShare(baseline, 5000);
  await baseline.close();

  const page = await openPage(chromium, url, { beforeLoad: countFrames });
  await waitForState(page, 'playing');
  await sleep(kSettleMs);
  const before = await page.evaluate(() => ({ ...window.frameCounts, at: performance.now() }));
  const busy = await busyShare(page, kSpanMs);
  const after = await page.evaluate(() => ({ ...window.frameCounts, at: performance.now() }));
  const seconds = (after.at - before.at) / 1000;
  const rate = (key) => (after[key] - before[key]) / seconds;

  console.log(`frames per second over ${seconds.toFixed(1)} s:`);
  console.log(`  the show's frames: ${rate('presents').toFixed(2)}, ` +
              `ratio to the page's animation frames (${rate('animationFrames').toFixed(2)}): ` +
              `${ratio(rate('presents'), rate('animationFrames'))}`);
  console.log(`  animation frames showing a new frame: ${rate('shownFrames').toFixed(2)}`);
  console.log(`main thread busy: ${(busy * 100).toFixed(1)} %, ratio to presenting alone ` +
              `(${(baselineBusy * 100).toFixed(1)} %): ${ratio(busy, baselineBusy)}`);
  console.log('program size:');
  const { raw, gzipped } = sizes();
  console.log(`  together: ${raw} bytes, ${gzipped} gzipped; ` +
              `gzipped to raw ${ratio(gzipped, raw)}, to the 300 KB target ${ratio(gzipped, kSizeTargetBytes)}`);
  reportFirstLit(show, oneImage);
});
