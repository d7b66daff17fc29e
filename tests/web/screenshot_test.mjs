// The canvas, about 3 s into the show, is one of the frames drifnox-capture
// composes for the same media, pixel for pixel outside the caption's box;
// and the page holds no more than the canvas at 800 x 600: no margins, no
// controls over it while the visitor does nothing.
import { checkNoErrors, expectShownFrame, openPage, runTest, sampleMedia, sleep, waitForState }
  from './lib.mjs';

runTest(async ({ server, browser }) => {
  const { url } = await server();
  const page = await openPage(await browser(), url);
  const startedAt = await waitForState(page, 'playing');
  await sleep(3000);
  const { frame } = await expectShownFrame(page, sampleMedia(), startedAt, { name: 'screenshot' });
  console.log(`the canvas showed frame ${frame}`);
  checkNoErrors(page);
});
