// The page's controls answer their keys while the show runs (Enter on
// Restart starts it again); Escape held for 200 ms ends the show as natively;
// the page then says it ended (data-state "ended") with one control to play
// again, which starts the show anew from its first frame.
import { check, checkNoErrors, expectShownFrame, holdKey, openPage, pageRuns, runTest,
         sampleMedia, sleep, waitForRun, waitForState } from './lib.mjs';

runTest(async ({ server, browser }) => {
  const { url } = await server();
  const page = await openPage(await browser(), url);
  await waitForState(page, 'playing');
  await sleep(1000);
  await page.focus('#restart');
  await page.keyboard.press('Enter');
  await waitForRun(page, 2, 5000);
  await sleep(1000);
  await holdKey(page, 'Escape', 200);
  await waitForState(page, 'ended', 2000);

  const controls = await page.evaluate(() => Array.from(
    document.querySelectorAll('#panel.open button'), (button) => button.textContent));
  check(controls.length === 1 && controls[0] === 'Play again',
        `the ended page offers ${JSON.stringify(controls)}, not one "Play again"`);
  check(await pageRuns(page) === 2, 'a run started by itself after the end');

  // From the keyboard: the control has the focus (a click would bring up the
  // page's controls over the canvas with the pointer).
  await page.keyboard.press('Enter');
  const againAt = await waitForRun(page, 3, 5000);
  await sleep(1500);
  const { frame } = await expectShownFrame(page, sampleMedia(), againAt,
                                           { firstFrame: 20, name: 'second run' });
  console.log(`played again: frame ${frame} after 1.5 s`);
  checkNoErrors(page);
});
