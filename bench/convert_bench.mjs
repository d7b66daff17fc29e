// The page's converter in headless Chromium (run through
// bench/web_bench.sh convert): a 16 MB camera photo and a 5-minute song
// picked together, timed from the pick until the show restarts with both
// converted, against decoding the same two files alone in the same page
// (createImageBitmap and decodeAudioData, the browser's own work the
// conversion starts with). The longest the page's main thread stayed busy
// meanwhile (the gap between two of its timer ticks) says whether it stayed
// responsive. Target: ready in 5 s or less.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { openPage, runTest, sleep, tempDir, waitForRun, waitForState } from '../tests/web/lib.mjs';

const kTargetMs = 5000;
const ratio = (value, baseline) => (baseline > 0 ? (value / baseline).toFixed(2) : 'n/a');

function makeFiles(dir) {
  const photo = path.join(dir, 'photo.jpg');
  // Noise at a high quality: a camera's size in pixels and in bytes.
  execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-y', '-f', 'lavfi', '-i',
                          'nullsrc=s=5640x3172,geq=random(1)*255:128+40*sin(X/90):random(2)*255',
                          '-frames:v', '1', '-q:v', '2', photo]);
  const song = path.join(dir, 'song.mp3');
  execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-y', '-f', 'lavfi', '-i',
                          'aevalsrc=0.3*sin(2*PI*(220+110*sin(t))*t)|0.3*sin(2*PI*330*t):s=44100:d=300',
                          '-b:a', '192k', song]);
  return { photo, song };
}

// The main thread's longest gap between 10 ms timer ticks, until stopped.
function watchMainThread() {
  const watch = { longest: 0, last: performance.now() };
  window.mainThreadWatch = watch;
  watch.timer = setInterval(() => {
    const now = performance.now();
    watch.longest = Math.max(watch.longest, now - watch.last);
    watch.last = now;
  }, 10);
}

runTest(async ({ server, browser }) => {
  const dir = tempDir();
  const { photo, song } = makeFiles(dir);
  const sizes = [photo, song].map((file) => `${path.basename(file)} ${fs.statSync(file).size} bytes`);
  const { url } = await server({ dirs: [dir] });
  const page = await openPage(await browser(), url);
  await waitForState(page, 'playing');
  await sleep(1000);

  // Decoding alone, twice (the first warms the browser's decoders up).
  let decodeMs = 0;
  for (let round = 0; round < 2; ++round) {
    decodeMs = await page.evaluate(async () => {
      const [photoBytes, songBytes] = await Promise.all(
        ['photo.jpg', 'song.mp3'].map(async (name) => (await fetch(name)).arrayBuffer()));
      const fetched = performance.now();
      const bitmap = await createImageBitmap(new Blob([photoBytes]));
      bitmap.close();
      await new OfflineAudioContext(1, 1, 22050).decodeAudioData(songBytes);
      return performance.now() - fetched;
    });
  }

  await page.evaluate(watchMainThread);
  const picker = await page.$('#picker');
  const pickedAt = Date.now();
  await picker.uploadFile(photo, song);
  await waitForRun(page, 2, 60000);
  const readyMs = Date.now() - pickedAt;
  const longest = await page.evaluate(() => {
    clearInterval(window.mainThreadWatch.timer);
    return window.mainThreadWatch.longest;
  });
  const told = await page.evaluate(() => document.getElementById('told').textContent);
  console.log(`picked: ${sizes.join(', ')}`);
  console.log(`  ${told}`);
  console.log(`ready to play ${readyMs} ms after the pick, ratio to decoding both alone ` +
              `(${decodeMs.toFixed(0)} ms): ${ratio(readyMs, decodeMs)}; to the 5 s target: ` +
              `${ratio(readyMs, kTargetMs)}`);
  console.log(`the main thread's longest busy stretch meanwhile: ${longest.toFixed(0)} ms`);
});
