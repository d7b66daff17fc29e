// A browser without Web Audio fails the sound check as a machine without a
// sound card does: the page shows the check's message box (title "Error",
// the fixed text, one OK) over the canvas, and after OK the show has ended.
import { check, checkNoErrors, openPage, pageState, runTest, waitForState } from './lib.mjs';

function withoutWebAudio() {
  delete window.AudioContext;
  delete window.webkitAudioContext;
}

runTest(async ({ server, browser }) => {
  const { url } = await server();
  const page = await openPage(await browser(), url, { beforeLoad: withoutWebAudio });
  await page.waitForSelector('#panel.open', { visible: true, timeout: 20000 });
  const box = await page.evaluate(() => ({
    title: document.getElementById('panel-title').textContent,
    text: document.getElementById('panel-text').textContent,
    buttons: Array.from(document.querySelectorAll('#panel.open button'), (b) => b.textContent),
  }));
  check(box.title === 'Error' && box.text === "Can't open DirectX or Sound Card is not present" &&
        box.buttons.length === 1 && box.buttons[0] === 'OK',
        `the page shows ${JSON.stringify(box)}`);
  check(await pageState(page) === 'playing', 'the show ended before the message was closed');
  await page.keyboard.press('Enter');
  await waitForState(page, 'ended', 3000);
  checkNoErrors(page);
});
