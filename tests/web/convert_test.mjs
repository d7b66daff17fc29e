// The visitor's own files are fitted on the page as drifnox-media fits
// them, by its own code in a worker: a 2560 x 1600 PNG and a phone's JPEG
// stored on its side take ka.jp and lo.jp, an MP3 (never a picture's place)
// becomes the 22050 Hz mono tune at its own pitch and length, the page tells
// what became of each, "Save files" saves the three files the show uses
// (which drifnox-media --check finds used as meant, the PNG's as
// drifnox-media itself writes it). An 8 kHz tone, which the show's channels
// would fold down to 3025 Hz, is filtered out, and its length kept to the
// sample. "Samples" goes back to our own. The converter is fetched only then.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { check, checkNoErrors, openPage, runTest, sleep, tempDir, waitForRun,
         waitForState } from './lib.mjs';

const media = () => {
  const value = process.env.DRIFNOX_MEDIA;
  if (!value) throw new Error('DRIFNOX_MEDIA is not set (run the test through ctest)');
  return value;
};

const ffmpeg = (...args) => execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-y', ...args]);

// A JPEG with an Exif orientation tag of 6 (to be shown turned a quarter right).
function turnedByItsCamera(jpeg) {
  const exif = Buffer.from([0x45, 0x78, 0x69, 0x66, 0, 0, 0x49, 0x49, 42, 0, 8, 0, 0, 0, 1, 0,
                            0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0]);
  const length = exif.length + 2;
  return Buffer.concat([jpeg.subarray(0, 2), Buffer.from([0xff, 0xe1, length >> 8, length & 0xff]),
                        exif, jpeg.subarray(2)]);
}

// Pixels of a JPEG (ffmpeg decodes it) as { width, height, rgb }.
function pixels(file, width, height) {
  const rgb = execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-i', file, '-f', 'rawvideo',
                                      '-pix_fmt', 'rgb24', 'pipe:1'], { maxBuffer: 1 << 26 });
  check(rgb.length === width * height * 3, `${file} is not ${width} x ${height}`);
  return { width, height, rgb };
}

// The mean column, among the seen 500, of pixels near `colour`.
function columnOf({ width, height, rgb }, colour) {
  let sum = 0;
  let count = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < 500; ++x) {
      const at = (y * width + x) * 3;
      const d = Math.abs(rgb[at] - colour[0]) + Math.abs(rgb[at + 1] - colour[1]) +
                Math.abs(rgb[at + 2] - colour[2]);
      if (d < 90) { sum += x; ++count; }
    }
  }
  return count ? sum / count : null;
}

// The samples of an Ogg Vorbis file, decoded by sox (libvorbisfile), -1..1.
function tuneSamples(file) {
  const raw = execFileSync('sox', [file, '-t', 's16', '-'], { maxBuffer: 1 << 26 });
  const samples = new Float32Array(raw.length / 2);
  for (let i = 0; i < samples.length; ++i) samples[i] = raw.readInt16LE(2 * i) / 32768;
  return samples;
}

// The amplitude of a sine of `frequency` in `samples` (Hann-windowed
// correlation).
function level(samples, rate, frequency) {
  let s = 0;
  let c = 0;
  let weights = 0;
  for (let i = 0; i < samples.length; ++i) {
    const w = 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / samples.length);
    const a = (2 * Math.PI * frequency * i) / rate;
    s += w * samples[i] * Math.sin(a);
    c += w * samples[i] * Math.cos(a);
    weights += w;
  }
  return (2 * Math.hypot(s, c)) / weights;
}

// Pitch from the rising zero crossings of the middle half.
function zeroCrossingPitch(samples, rate) {
  const from = Math.floor(samples.length / 4);
  const to = Math.floor((samples.length * 3) / 4);
  let first = null;
  let last = null;
  let crossings = 0;
  for (let i = from + 1; i < to; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      const at = i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (first === null) first = at;
      else ++crossings;
      last = at;
    }
  }
  return first === null || crossings === 0 ? 0 : (crossings * rate) / (last - first);
}

async function savedFiles(dir, names, timeoutMs = 10000) {
  const start = Date.now();
  while (!names.every((name) => fs.existsSync(path.join(dir, name)))) {
    if (Date.now() - start > timeoutMs) {
      fail(`saved only ${fs.readdirSync(dir).join(', ') || 'nothing'}`);
    }
    await sleep(100);
  }
}

function fail(message) {
  throw new Error(message);
}

runTest(async ({ server, browser }) => {
  const dir = tempDir();
  const photo = path.join(dir, 'photo.png');
  ffmpeg('-f', 'lavfi', '-i', 'color=gray:s=2560x1600', '-vf',
         'drawbox=x=1267:y=0:w=26:h=1600:color=red:t=fill', '-frames:v', '1', photo);
  const upright = path.join(dir, 'upright.jpg');
  ffmpeg('-f', 'lavfi', '-i', 'color=gray:s=1600x1200', '-vf',
         'drawbox=x=0:y=18:w=1600:h=12:color=0x20d028:t=fill', '-frames:v', '1', '-q:v', '2',
         upright);
  const turned = path.join(dir, 'turned.jpg');
  fs.writeFileSync(turned, turnedByItsCamera(fs.readFileSync(upright)));
  const song = path.join(dir, 'song.mp3');
  ffmpeg('-f', 'lavfi', '-i', 'sine=frequency=441:sample_rate=44100:duration=2', '-ac', '2', song);
  const high = path.join(dir, 'high.wav');
  ffmpeg('-f', 'lavfi', '-i', 'sine=frequency=8000:sample_rate=44100:duration=2', '-ac', '2', high);

  const { url } = await server();
  const page = await openPage(await browser(), url);
  await waitForState(page, 'playing');
  await sleep(500);

  const converter = () => page.requested.filter((name) => /convert/.test(name));
  check(converter().length === 0, `the show's page fetched ${converter().join(', ')} unasked`);
  const picker = await page.$('#picker');
  await picker.uploadFile(song, photo, turned);
  await waitForRun(page, 2, 15000);
  const line = await page.evaluate(() => document.getElementById('files').textContent);
  check(converter().includes('/drifnox-convert.wasm'), 'the converter was not fetched');
  check(line === 'ka.jp: photo.png · lo.jp: turned.jpg · music.ogg: song.mp3',
        `the page lists the files as "${line}"`);
  const told = await page.evaluate(() => document.getElementById('told').textContent);
  for (const part of ['song.mp3: converted to 22050 Hz mono Ogg Vorbis',
                      'photo.png: fitted: the show sees its centre 52 %',
                      'turned.jpg: fitted: the show sees its centre 90 %']) {
    check(told.includes(part), `the page does not say "${part}": "${told}"`);
  }

  const session = await page.createCDPSession();
  const save = async () => {
    const saved = tempDir();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: saved });
    await page.click('#save');
    await savedFiles(saved, ['ka.jp', 'lo.jp', 'music.ogg']);
    await sleep(300);
    return saved;
  };
  const saved = await save();
  const report = execFileSync(media(), ['--check', saved], { encoding: 'utf8' });
  for (const part of ['ka.jp: shown: a picture fitted by drifnox-media; the show sees its centre 52 %.',
                      'music.ogg: Ogg Vorbis, 22050 Hz mono, 2.0 s: plays all of it at its own ' +
                      'speed and pitch', 'All three are used as their makers meant.']) {
    check(report.includes(part), `drifnox-media --check says:\n${report}`);
  }
  const tone = tuneSamples(path.join(saved, 'music.ogg'));
  const pitch = zeroCrossingPitch(tone, 22050);
  check(Math.abs(pitch - 441) < 0.005 * 441, `the tune is heard at ${pitch} Hz, not 441`);
  check(Math.abs(tone.length - 44100) < 0.01 * 44100, `the tune holds ${tone.length} samples`);
  const toneLevel = level(tone, 22050, 441);

  // As drifnox-media writes it: the stripe at the same column, the colours
  // the same but for the two scalers' differences.
  const native = tempDir();
  execFileSync(media(), [native, '--ka', photo], { stdio: 'ignore' });
  const web = pixels(path.join(saved, 'ka.jp'), 800, 600);
  const own = pixels(path.join(native, 'ka.jp'), 800, 600);
  const red = [255, 0, 0];
  const webColumn = columnOf(web, red);
  const ownColumn = columnOf(own, red);
  check(webColumn !== null && Math.abs(webColumn - 249.5) < 1.5 &&
        Math.abs(webColumn - ownColumn) < 1, `the stripe stands at column ${webColumn} on ` +
        `the page and ${ownColumn} natively, not 249.5`);
  let difference = 0;
  for (let y = 0; y < 600; ++y) {
    for (let x = 0; x < 500; ++x) {
      for (let k = 0; k < 3; ++k) {
        const at = (y * 800 + x) * 3 + k;
        difference += Math.abs(web.rgb[at] - own.rgb[at]);
      }
    }
  }
  difference /= 500 * 600 * 3;
  check(difference < 2, `the page's picture differs from drifnox-media's by ${difference} a sample`);
  const turnedColumn = columnOf(pixels(path.join(saved, 'lo.jp'), 800, 600), [32, 208, 40]);
  check(turnedColumn !== null && Math.abs(turnedColumn - 489.5) < 2,
        `the turned picture's stripe stands at column ${turnedColumn}, not 489.5: not upright`);
  console.log(`stripe at ${webColumn} (natively ${ownColumn}); mean difference ${difference}`);

  // The 8 kHz tone: the even samples (one channel of the show) hold no
  // 3025 Hz fold-down of it, and the WAV's length is kept to the sample.
  await page.evaluate(() => document.getElementById('picker').value = '');
  await picker.uploadFile(high);
  await waitForRun(page, 3, 15000);
  const highTune = tuneSamples(path.join(await save(), 'music.ogg'));
  check(Math.abs(highTune.length - 44100) <= 1, `the 8 kHz tune holds ${highTune.length} samples, ` +
        'not 44100');
  const left = highTune.filter((_, i) => i % 2 === 0);
  const folded = level(left, 11025, 11025 - 8000);
  check(folded < 0.001 * toneLevel, `the 8 kHz tone is heard folded down to 3025 Hz at ` +
        `${folded} (a 441 Hz tone: ${toneLevel})`);
  console.log(`441 Hz tone level ${toneLevel}, pitch ${pitch}; 8 kHz folded ${folded}`);

  await page.click('#samples');
  await waitForRun(page, 4, 5000);
  const back = await page.evaluate(() => document.getElementById('files').textContent);
  check(back === 'ka.jp: sample · lo.jp: sample · music.ogg: sample', `after Samples: "${back}"`);
  check(page.failed.length === 0, `requests failed: ${page.failed.join('; ')}`);
  checkNoErrors(page);
});
