// Shared by the web tests: a static server on 127.0.0.1 for the page
// (build/web, with a test's own files served first), headless Chromium
// driven by puppeteer-core, and the native tools the page is held against
// (drifnox-capture's frames and sound, the e2e frame matcher, the pitch
// meter). Settings come from the environment (tests/web/CMakeLists.txt):
// DRIFNOX_WEB_DIR, DRIFNOX_CHROMIUM, DRIFNOX_NODE_MODULES, DRIFNOX_CAPTURE,
// DRIFNOX_FRAME_MATCH, DRIFNOX_TONE_PITCH; DRIFNOX_WEB_KEEP=1 keeps the
// temporary files.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

export const kShowRate = 60;

export function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run the test through ctest)`);
  return value;
}

export const webDir = () => setting('DRIFNOX_WEB_DIR');

export function fail(message) {
  throw new Error(message);
}

export function check(condition, message) {
  if (!condition) fail(message);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- temporary files ---

const temporary = [];

export function tempDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'drifnox-web-'));
  temporary.push(dir);
  return dir;
}

// Copies the page's own sample media into a new folder (for the native
// tools, which read a folder).
export function sampleMedia() {
  const dir = tempDir();
  for (const name of ['ka.jp', 'lo.jp', 'music.ogg']) {
    fs.copyFileSync(path.join(webDir(), name), path.join(dir, name));
  }
  return dir;
}

// --- the static server ---

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.jp': 'image/jpeg',
  '.ogg': 'audio/ogg',
  '.png': 'image/png',
};

// Serves the page, looking for each file in `dirs` first and then in the
// web build; names in `missing` answer 404.
export async function startServer({ dirs = [], missing = [] } = {}) {
  const roots = [...dirs, webDir()];
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).slice(1);
    if (name === '') name = 'index.html';
    const file = !name.includes('..') && !missing.includes(name) &&
                 roots.map((root) => path.join(root, name)).find((f) => fs.existsSync(f));
    if (!file || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// --- the browser ---

let puppeteer = null;

function loadPuppeteer() {
  if (!puppeteer) {
    const require = createRequire(path.join(setting('DRIFNOX_NODE_MODULES'), 'index.js'));
    puppeteer = require('puppeteer-core');
  }
  return puppeteer;
}

// Headless Chromium with a profile of its own, where sound may start without
// a gesture. The sandbox is turned off only for root, where Chromium refuses
// to start with it.
export async function launchBrowser() {
  const executablePath = process.env.DRIFNOX_CHROMIUM || 'chromium';
  const args = ['--disable-gpu', '--disable-dev-shm-usage', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--mute-audio', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    return await loadPuppeteer().launch({
      executablePath, headless: true, args, userDataDir: tempDir(),
      defaultViewport: { width: 800, height: 600, deviceScaleFactor: 1 },
    });
  } catch (error) {
    fail(`Chromium did not start (${executablePath}; install Debian's chromium or set ` +
         `DRIFNOX_CHROMIUM): ${error.message}`);
  }
}

// Opens the page and collects its script errors, which fail the test, and
// the requests that failed or were answered with an error (page.failed);
// page.requested lists the paths asked for.
// `viewport` (puppeteer's, e.g. a phone's with hasTouch) applies from the
// first load.
export async function openPage(browser, url, { beforeLoad, viewport } = {}) {
  const page = await browser.newPage();
  page.errors = [];
  page.failed = [];
  page.requested = [];
  page.on('request', (request) => page.requested.push(new URL(request.url()).pathname));
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('requestfailed', (request) => page.failed.push(`${request.url()}: failed`));
  page.on('response', (response) => {
    if (response.status() >= 400) page.failed.push(`${response.url()}: ${response.status()}`);
  });
  if (viewport) await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url);
  return page;
}

export function checkNoErrors(page) {
  check(page.errors.length === 0, `the page raised: ${page.errors.join('; ')}`);
}

export const pageState = (page) => page.evaluate(() => document.body.dataset.state);
export const pageRuns = (page) => page.evaluate(() => Number(document.body.dataset.runs || 0));

// Waits until <body data-state> is `state` and returns the time it was seen.
export async function waitForState(page, state, timeoutMs = 20000) {
  const start = Date.now();
  for (;;) {
    if (await pageState(page) === state) return Date.now();
    if (Date.now() - start > timeoutMs) {
      fail(`data-state is "${await pageState(page)}", not "${state}", after ${timeoutMs} ms`);
    }
    await sleep(10);
  }
}

// Waits until the page has started its run number `runs` (counted from 1)
// and returns the time it was seen.
export async function waitForRun(page, runs, timeoutMs = 20000) {
  const start = Date.now();
  for (;;) {
    if (await pageRuns(page) >= runs && await pageState(page) === 'playing') return Date.now();
    if (Date.now() - start > timeoutMs) fail(`run ${runs} did not start within ${timeoutMs} ms`);
    await sleep(10);
  }
}

// The canvas as the visitor sees it, 1:1 at the 800 x 600 viewport.
export async function screenshot(page, file) {
  await page.screenshot({ path: file, clip: { x: 0, y: 0, width: 800, height: 600 } });
  return file;
}

export async function holdKey(page, key, ms) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
}

// --- the native tools ---

// The frames 1 to `last` that drifnox-capture composes for the media in
// `mediaDir`, as PNG files in a folder of their own.
export function captureFrames(mediaDir, last) {
  const dir = tempDir();
  execFileSync(setting('DRIFNOX_CAPTURE'),
               ['--dir', mediaDir, '--png', dir, '--at', `1-${last}`, '--frames', String(last)],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  return dir;
}

// Which of the frames in `framesDir`, 1 to `last`, the screenshot shows
// (pixel for pixel outside the caption's box), or null with the matcher's
// report of the closest.
export function matchingFrame(shot, framesDir, last) {
  try {
    const out = execFileSync(setting('DRIFNOX_FRAME_MATCH'), [shot, framesDir, '1', String(last)],
                             { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    return { frame: Number(out.trim()) };
  } catch (error) {
    return { frame: null, report: String(error.stderr || error.message).trim() };
  }
}

// The highest frame a show started at `startedAt` (ms, Date.now()) can show
// by `now`: one frame per tick, plus the first flip and slack for polling.
export function lastPossibleFrame(startedAt, now = Date.now()) {
  return Math.ceil(((now - startedAt + 100) * kShowRate) / 1000) + 2;
}

// Screenshot of the page, matched against the frames of `mediaDir`: the
// frame number shown, at least `firstFrame`, and when it was taken.
export async function expectShownFrame(page, mediaDir, startedAt, { firstFrame = 30, name = 'shot' }) {
  const shot = await screenshot(page, path.join(tempDir(), `${name}.png`));
  const shotAt = Date.now();
  const last = lastPossibleFrame(startedAt, shotAt);
  const frames = captureFrames(mediaDir, last);
  const { frame, report } = matchingFrame(shot, frames, last);
  check(frame !== null, `the ${name} shows none of the frames 1 to ${last}: ${report}`);
  check(frame >= firstFrame, `the ${name} shows frame ${frame}, not yet frame ${firstFrame}`);
  return { frame, shot, shotAt, frames, last };
}

// The pitch in hertz of each channel of 16-bit stereo PCM at `rate`.
export function tonePitch(rawFile, rate) {
  const out = execFileSync('python3', [setting('DRIFNOX_TONE_PITCH'), rawFile, String(rate)],
                           { encoding: 'utf8' });
  return out.trim().split(/\s+/).map(Number);
}

// --- running a test ---

// Runs `body` with a browser and a server that are closed afterwards; any
// failure is reported and ends the process with status 1.
export async function runTest(body) {
  let browser = null;
  let server = null;
  const resources = {
    server: async (options) => (server = await startServer(options)),
    browser: async (options) => (browser = await launchBrowser(options)),
  };
  let status = 0;
  try {
    await body(resources);
    console.log('PASS');
  } catch (error) {
    console.error(`FAIL: ${error.message}`);
    status = 1;
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (server) server.close();
    if (process.env.DRIFNOX_WEB_KEEP) {
      console.error(`kept ${temporary.join(' ')}`);
    } else {
      for (const dir of temporary) fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  process.exit(status);
}
