// The page keeps answering while the show loads hostile media: a tune of
// forged silent packets (decoded up to the sound's cap), a tune followed by
// a flood of pages failing their checksums, and two pictures of 100
// arithmetic-coded scans stated 6000 x 6000. Each costs the decoders up to
// about half a second of work on the page's one thread; a timer in the page
// may not wait more than 100 ms past its time meanwhile (or twice what the
// sample media cost it, on a machine too busy for that). The show then
// goes on, in silence or without the pictures, and shows no message.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { check, checkNoErrors, openPage, runTest, setting, sleep, tempDir,
         waitForState } from './lib.mjs';

const kLargestGapMs = 100;
const kWatchedMs = 5000;

// The largest wait between two turns of a 5 ms timer, counted from the
// first turn that sees the show playing.
function watchTurns() {
  window.largestGapMs = 0;
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    if (document.body && document.body.dataset.state === 'playing') {
      window.largestGapMs = Math.max(window.largestGapMs, now - last);
    }
    last = now;
  }, 5);
}

runTest(async ({ server, browser }) => {
  const media = tempDir();
  execFileSync(setting('DRIFNOX_HOSTILE_MEDIA'), [media]);
  const chromium = await browser();
  const gaps = [];
  for (const name of ['samples', 'pcm-bomb', 'checksum-flood', 'arithmetic']) {
    const { url } = await server({ dirs: name === 'samples' ? [] : [path.join(media, name)] });
    const page = await openPage(chromium, url, { beforeLoad: watchTurns });
    await waitForState(page, 'playing');
    await sleep(kWatchedMs);
    const gap = await page.evaluate(() => window.largestGapMs);
    gaps.push(`${name} ${gap.toFixed(0)} ms`);
    check(await page.evaluate(() => document.body.dataset.state) === 'playing',
          `${name}: the show did not go on`);
    check(!await page.evaluate(() => document.getElementById('panel').classList.contains('open')),
          `${name}: the page shows a message`);
    checkNoErrors(page);
    await page.close();
  }
  console.log(`largest gaps between timer turns: ${gaps.join(', ')}`);
  // A machine busy with other work delays the page's turns for reasons that
  // are not the decoders' (the sample media alone measured 103 ms so on two
  // loaded cores): a hostile file may cost 100 ms, or twice what the sample
  // media cost in the same run where that is more. Before the decoders took
  // turns, the hostile files cost 430 to 800 ms against the samples' 100 to
  // 160.
  const ms = (gap) => Number(gap.split(' ')[1]);
  const allowed = Math.max(kLargestGapMs, 2 * ms(gaps[0]));
  for (const gap of gaps.slice(1)) {
    check(ms(gap) <= allowed, `the page stopped answering: ${gap} (at most ${allowed} ms)`);
  }
});
