// The visitor's own pictures are fitted on the page as drifnox-media fits
// them, by its own code in a worker: a 2560 x 1600 PNG and a phone's JPEG
// stored on its side take ka.jp and lo.jp, an MP3 never takes a picture's
// place and is said to be unused, the page tells what the show sees of each,
// "Save files" saves the three files the show uses (which drifnox-media
// --check finds used as meant, the PNG's as drifnox-media itself writes it)
// and "Samples" goes back to our own. The converter is fetched only then.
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
  ffmpeg('-f', 'lavfi', '-i', 'sine=frequency=441:duration=1', song);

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
  check(line === 'ka.jp: photo.png · lo.jp: turned.jpg · music.ogg: sample',
        `the page lists the files as "${line}"`);
  const told = await page.evaluate(() => document.getElementById('told').textContent);
  for (const part of ['song.mp3: not used', 'photo.png: fitted: the show sees its centre 52 %',
                      'turned.jpg: fitted: the show sees its centre 90 %']) {
    check(told.includes(part), `the page does not say "${part}": "${told}"`);
  }

  const saved = tempDir();
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: saved });
  await page.click('#save');
  await savedFiles(saved, ['ka.jp', 'lo.jp', 'music.ogg']);
  await sleep(300);
  const report = execFileSync(media(), ['--check', saved], { encoding: 'utf8' });
  check(report.includes('ka.jp: shown: a picture fitted by drifnox-media; the show sees its ' +
                        'centre 52 %.'), `drifnox-media --check says:\n${report}`);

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

  await page.click('#samples');
  await waitForRun(page, 3, 5000);
  const back = await page.evaluate(() => document.getElementById('files').textContent);
  check(back === 'ka.jp: sample · lo.jp: sample · music.ogg: sample', `after Samples: "${back}"`);
  check(page.failed.length === 0, `requests failed: ${page.failed.join('; ')}`);
  checkNoErrors(page);
});
