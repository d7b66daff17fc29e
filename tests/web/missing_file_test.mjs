// A media file the server does not have is left out, as a missing file is
// natively: no message, and the show goes on without it (here without lo.jp:
// the frames match drifnox-capture's for a folder without it).
import fs from 'node:fs';
import path from 'node:path';
import { check, checkNoErrors, expectShownFrame, openPage, runTest, sampleMedia, sleep,
         waitForState } from './lib.mjs';

runTest(async ({ server, browser }) => {
  const { url } = await server({ missing: ['lo.jp'] });
  const page = await openPage(await browser(), url);
  const startedAt = await waitForState(page, 'playing');
  await sleep(2500);
  check(!await page.evaluate(() => document.getElementById('panel').classList.contains('open')),
        'the page shows a message for the missing file');
  const media = sampleMedia();
  fs.rmSync(path.join(media, 'lo.jp'));
  const { frame } = await expectShownFrame(page, media, startedAt, { name: 'screenshot without lo.jp' });
  const files = await page.evaluate(() => document.getElementById('files').textContent);
  check(files.includes('lo.jp: none'), `the page lists the files as "${files}"`);
  console.log(`without lo.jp: frame ${frame}`);
  checkNoErrors(page);
});
