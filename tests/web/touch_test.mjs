// The page on a phone's touch screen, where a tap sends no pointer move and
// there is no Escape: a tap shows the controls and a tap outside them hides
// them; Restart, the files and End (which ends the show as Escape does) work
// by touch. Where the page leaves room beside or below the canvas, the
// controls stand there without covering it. The page has the project's
// icon, and no request of it fails.
import fs from 'node:fs';
import path from 'node:path';
import { check, checkNoErrors, openPage, pageRuns, runTest, sleep, tempDir, waitForRun,
         waitForState, webDir } from './lib.mjs';

const phone = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// Whether a tap at the middle of `selector` would reach it, and its box.
const reachable = (page, selector) => page.evaluate((selector) => {
  const element = document.querySelector(selector);
  const { x, y, width, height } = element.getBoundingClientRect();
  const hit = document.elementFromPoint(x + width / 2, y + height / 2);
  return { reached: Boolean(hit && (hit === element || element.contains(hit))),
           shown: getComputedStyle(document.getElementById('controls')).opacity === '1',
           box: { x: x + width / 2, y: y + height / 2 } };
}, selector);

async function tap(page, selector) {
  const { box } = await reachable(page, selector);
  await page.touchscreen.tap(box.x, box.y);
}

// Taps the canvas and waits for the controls' fade.
async function tapCanvas(page) {
  await tap(page, '#canvas');
  await sleep(450);
}

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width &&
                          a.y < b.y + b.height && b.y < a.y + a.height;

const boxes = (page) => page.evaluate(() => {
  const box = (id) => {
    const { x, y, width, height } = document.getElementById(id).getBoundingClientRect();
    return { x, y, width, height };
  };
  return { canvas: box('canvas'), controls: box('controls'), place: document.body.dataset.controls };
});

runTest(async ({ server, browser }) => {
  const { url } = await server();
  const page = await openPage(await browser(), url, { viewport: phone });
  await waitForState(page, 'playing');
  await sleep(800);

  let restart = await reachable(page, '#restart');
  check(!restart.shown && !restart.reached, 'the controls show (or take taps) before any tap');
  await tapCanvas(page);
  restart = await reachable(page, '#restart');
  check(restart.shown && restart.reached, 'a tap on the canvas does not bring the controls');
  await tapCanvas(page);
  restart = await reachable(page, '#restart');
  check(!restart.shown && !restart.reached, 'a second tap outside the controls leaves them shown');

  // Restart by touch.
  await tapCanvas(page);
  await tap(page, '#restart');
  await waitForRun(page, 2, 5000);

  // The files by touch: the picker opens from a tap on its control.
  await sleep(500);
  if (!(await reachable(page, '#restart')).shown) await tapCanvas(page);
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 5000 }),
                                       tap(page, 'label.button')]);
  const photo = path.join(tempDir(), 'photo.jpg');
  fs.copyFileSync(path.join(webDir(), 'lo.jp'), photo);
  await chooser.accept([photo]);
  await waitForRun(page, 3, 5000);
  const line = await page.evaluate(() => document.getElementById('files').textContent);
  check(line.startsWith('ka.jp: photo.jpg'), `the tapped picker's file is not used: "${line}"`);

  // End by touch: the show ends as it does on Escape.
  await sleep(500);
  if (!(await reachable(page, '#end')).shown) await tapCanvas(page);
  await tap(page, '#end');
  await waitForState(page, 'ended', 3000);
  check(await page.evaluate(() => document.getElementById('panel-button').textContent) ===
        'Play again', 'the ended show offers no "Play again"');
  check(await pageRuns(page) === 3, 'a run started by itself after End');

  // Where the controls stand, while shown.
  const cases = [
    { viewport: [844, 390], place: 'beside' },  // the phone turned
    { viewport: [390, 844], place: 'below' },
    { viewport: [1280, 800], place: 'beside' },
    { viewport: [800, 600], place: 'over' },  // no room: over the corner
  ];
  for (const { viewport: [width, height], place } of cases) {
    await page.setViewport({ ...phone, width, height });
    await sleep(200);
    const seen = await boxes(page);
    check(seen.place === place, `at ${width} x ${height} the controls stand ${seen.place}, not ${place}`);
    if (place !== 'over') {
      check(!overlap(seen.canvas, seen.controls),
            `at ${width} x ${height} the controls ${JSON.stringify(seen.controls)} cover the ` +
            `canvas ${JSON.stringify(seen.canvas)}`);
      check(seen.controls.x + seen.controls.width <= width + 0.5 &&
            seen.controls.y + seen.controls.height <= height + 0.5,
            `at ${width} x ${height} the controls reach past the page: ${JSON.stringify(seen.controls)}`);
    }
  }

  const icon = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="icon"]');
    if (!link) return null;
    const response = await fetch(link.href);
    return { status: response.status, type: response.headers.get('content-type') };
  });
  check(icon && icon.status === 200 && icon.type === 'image/png', `the page's icon: ${JSON.stringify(icon)}`);
  check(page.failed.length === 0, `requests failed: ${page.failed.join('; ')}`);
  checkNoErrors(page);
});
