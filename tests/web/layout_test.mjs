// The canvas is 800 x 600 pixels, drawn 1:1 at the page's top left with no
// margin when the page is 800 x 600, 1:1 and centred when it is larger,
// scaled down with its aspect kept (and sharp pixels) when it is smaller,
// and scaled to the screen in full screen, which the page's button enters
// and leaves.
import { check, checkNoErrors, openPage, runTest, sleep, waitForState } from './lib.mjs';

const canvasBox = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const { x, y, width, height } = canvas.getBoundingClientRect();
  return {
    x, y, width, height,
    pixels: `${canvas.width}x${canvas.height}`,
    rendering: getComputedStyle(canvas).imageRendering,
    scroll: `${document.documentElement.scrollWidth}x${document.documentElement.scrollHeight}`,
  };
});

function expectBox(box, expected, what) {
  for (const [key, value] of Object.entries(expected)) {
    const got = box[key];
    const same = typeof value === 'number' ? Math.abs(got - value) < 0.5
               : Array.isArray(value) ? value.includes(got) : got === value;
    check(same, `${what}: the canvas's ${key} is ${got}, not ${value}`);
  }
}

runTest(async ({ server, browser }) => {
  const { url } = await server();
  const page = await openPage(await browser(), url);
  await waitForState(page, 'playing');
  await sleep(500);
  const cases = [
    { viewport: [800, 600], box: { x: 0, y: 0, width: 800, height: 600, scroll: '800x600' } },
    { viewport: [1280, 800], box: { x: 240, y: 100, width: 800, height: 600 } },
    { viewport: [640, 400], box: { x: 53.33, y: 0, width: 533.33, height: 400 } },
    { viewport: [400, 600], box: { x: 0, y: 150, width: 400, height: 300 } },
  ];
  for (const { viewport: [width, height], box } of cases) {
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await sleep(100);
    expectBox(await canvasBox(page), { ...box, pixels: '800x600', rendering: ['pixelated', 'crisp-edges'] },
              `at ${width} x ${height}`);
  }

  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'),
                             { timeout: 5000 });
  await sleep(300);
  const screen = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
  const scale = Math.min(screen[0] / 800, screen[1] / 600);
  expectBox(await canvasBox(page), { width: 800 * scale, height: 600 * scale },
            `in full screen on ${screen.join(' x ')}`);
  await page.click('#fullscreen');
  await page.waitForFunction(() => !document.fullscreenElement, { timeout: 5000 });
  check(await page.evaluate(() => document.body.dataset.state) === 'playing',
        'full screen ended the show');
  checkNoErrors(page);
});
