// Focus loss never freezes the page, and the show goes on in step with the
// time: while the window is blurred (headless Chromium has no other window
// to take the focus, so the page gets the blur and focus events a window
// switch sends) and while another tab hides the page, the page answers,
// nothing is drawn, and on return the canvas shows the frame of the time
// that passed; Escape is then seen again.
import { check, checkNoErrors, expectShownFrame, holdKey, kShowRate, openPage, runTest,
         sampleMedia, screenshot, sleep, tempDir, waitForState } from './lib.mjs';
import fs from 'node:fs';
import path from 'node:path';

const kAwayMs = 2000;

// The page runs its animation frames: a script of its own gets a turn.
async function expectAnswers(page, what) {
  const answered = await Promise.race([
    page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(true), 0))),
    new Promise((resolve) => setTimeout(() => resolve(false), 2000)),
  ]);
  check(answered, `the page does not answer ${what}`);
}

// The show kept its time: the frame on the canvas is within a second of
// what the time since the start gives.
function expectKeptTime({ frame, shotAt }, startedAt, what) {
  const least = Math.floor(((shotAt - startedAt - 1000) * kShowRate) / 1000);
  check(frame >= least, `after ${what} the canvas shows frame ${frame}, not at least ${least}`);
}

runTest(async ({ server, browser }) => {
  const { url } = await server();
  const chromium = await browser();
  const page = await openPage(chromium, url);
  const media = sampleMedia();
  const startedAt = await waitForState(page, 'playing');
  await sleep(1000);
  const before = await expectShownFrame(page, media, startedAt, { name: 'first screenshot' });

  // A blurred window: nothing is drawn, the page answers.
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await sleep(300);
  const dir = tempDir();
  const still = [await screenshot(page, path.join(dir, 'blurred-1.png'))];
  await expectAnswers(page, 'while blurred');
  await sleep(kAwayMs - 300);
  still.push(await screenshot(page, path.join(dir, 'blurred-2.png')));
  check(fs.readFileSync(still[0]).equals(fs.readFileSync(still[1])),
        'the canvas changed while the window was blurred');
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  await sleep(500);
  const afterBlur = await expectShownFrame(page, media, startedAt, { name: 'screenshot after blur' });
  check(afterBlur.frame > before.frame, 'the show did not go on after the blur');
  expectKeptTime(afterBlur, startedAt, 'the blur');

  // Another tab in front: the page is hidden.
  const other = await chromium.newPage();
  await other.bringToFront();
  await sleep(300);
  check(await page.evaluate(() => document.hidden), 'the page is not hidden behind the other tab');
  await expectAnswers(page, 'while hidden');
  await sleep(kAwayMs - 300);
  await page.bringToFront();
  await sleep(500);
  const afterTab = await expectShownFrame(page, media, startedAt, { name: 'screenshot after the tab' });
  check(afterTab.frame > afterBlur.frame, 'the show did not go on after the other tab');
  expectKeptTime(afterTab, startedAt, 'the other tab');
  console.log(`frames ${before.frame}, ${afterBlur.frame} after the blur, ` +
              `${afterTab.frame} after the other tab`);

  await holdKey(page, 'Escape', 200);
  await waitForState(page, 'ended', 2000);
  checkNoErrors(page);
});
