// The visitor's own files replace the media: two pictures chosen through the
// file picker under other names take ka.jp and lo.jp in the order given (here
// swapped), and the restarted show matches drifnox-capture's frames for the
// swapped media, not the sample's; files dropped on the page under the
// show's own names take their places in turn.
import fs from 'node:fs';
import path from 'node:path';
import { captureFrames, check, checkNoErrors, expectShownFrame, matchingFrame, openPage,
         runTest, sampleMedia, sleep, tempDir, waitForRun, waitForState, webDir } from './lib.mjs';

async function drop(page, files) {
  const payload = files.map(({ name, file }) => ({
    name, base64: fs.readFileSync(file).toString('base64'),
  }));
  await page.evaluate((entries) => {
    const transfer = new DataTransfer();
    for (const { name, base64 } of entries) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      transfer.items.add(new File([bytes], name));
    }
    document.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, cancelable: true }));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, cancelable: true }));
  }, payload);
}

const filesLine = (page) => page.evaluate(() => document.getElementById('files').textContent);

runTest(async ({ server, browser }) => {
  const { url } = await server();
  const page = await openPage(await browser(), url);
  await waitForState(page, 'playing');
  await sleep(500);

  const sample = sampleMedia();
  const chosen = tempDir();
  fs.copyFileSync(path.join(sample, 'lo.jp'), path.join(chosen, 'a-picture.jpg'));
  fs.copyFileSync(path.join(sample, 'ka.jp'), path.join(chosen, 'b-picture.jpg'));
  const swapped = tempDir();
  fs.copyFileSync(path.join(sample, 'lo.jp'), path.join(swapped, 'ka.jp'));
  fs.copyFileSync(path.join(sample, 'ka.jp'), path.join(swapped, 'lo.jp'));
  fs.copyFileSync(path.join(sample, 'music.ogg'), path.join(swapped, 'music.ogg'));

  const picker = await page.$('#picker');
  await picker.uploadFile(path.join(chosen, 'a-picture.jpg'), path.join(chosen, 'b-picture.jpg'));
  const pickedAt = await waitForRun(page, 2, 5000);
  const line = await filesLine(page);
  check(line === 'ka.jp: a-picture.jpg · lo.jp: b-picture.jpg · music.ogg: sample',
        `the page lists the files as "${line}"`);
  await sleep(3000);
  const { frame, shot, last } = await expectShownFrame(page, swapped, pickedAt,
                                                       { name: 'screenshot with the chosen files' });
  const unswapped = matchingFrame(shot, captureFrames(sample, last), last);
  check(unswapped.frame === null,
        `the screenshot with the chosen files also matches the sample's frame ${unswapped.frame}`);
  console.log(`with the chosen files: frame ${frame}`);

  await drop(page, [{ name: 'lo.jp', file: path.join(webDir(), 'lo.jp') },
                    { name: 'ka.jp', file: path.join(webDir(), 'ka.jp') }]);
  const droppedAt = await waitForRun(page, 3, 5000);
  await sleep(2000);
  const dropped = await expectShownFrame(page, sample, droppedAt,
                                         { name: 'screenshot with the dropped files' });
  console.log(`with the dropped files: frame ${dropped.frame}`);
  checkNoErrors(page);
});
