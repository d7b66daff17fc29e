// A tune that decodes to more than the page's memory can grow to is left
// out, as a tune whose sound can't be had is natively: no message, the show
// goes on in silence with its pictures. Here the browser refuses to grow the
// program's memory past 128 MiB, and the tune, half an hour of a mono tone,
// decodes to 150 MB.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { check, checkNoErrors, expectShownFrame, openPage, runTest, sampleMedia, sleep,
         tempDir, waitForState } from './lib.mjs';

function limitMemory() {
  const limitBytes = 128 * 1024 * 1024;
  const grow = WebAssembly.Memory.prototype.grow;
  WebAssembly.Memory.prototype.grow = function (pages) {
    if (this.buffer.byteLength + pages * 65536 > limitBytes) throw new RangeError('out of memory');
    return grow.call(this, pages);
  };
}

runTest(async ({ server, browser }) => {
  const tune = tempDir();
  execFileSync('sox', ['-n', '-r', '44100', '-c', '1', '-C', '-1', path.join(tune, 'music.ogg'),
                       'synth', '1800', 'sine', '441', 'gain', '-6']);
  const { url } = await server({ dirs: [tune] });
  const page = await openPage(await browser(), url, { beforeLoad: limitMemory });
  const startedAt = await waitForState(page, 'playing');
  await sleep(2500);
  check(await page.evaluate(() => document.body.dataset.state) === 'playing',
        'the show did not go on without the tune');
  check(!await page.evaluate(() => document.getElementById('panel').classList.contains('open')),
        'the page shows a message for the tune');
  const { frame } = await expectShownFrame(page, sampleMedia(), startedAt,
                                           { name: 'screenshot without the tune' });
  console.log(`without the tune: frame ${frame}, music.ogg ${fs.statSync(path.join(tune, 'music.ogg')).size} bytes`);
  checkNoErrors(page);
});
