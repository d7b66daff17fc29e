// Where the browser starts sound only after a gesture, the page shows one
// "Play" control over the black canvas and waits (data-state stays
// "loading"); a click on it starts the show with its sound running.
//
// Headless Chromium runs Web Audio without a gesture whatever its autoplay
// policy, so the test gives the page the policy of a desktop browser: a
// sound output made before the visitor's first gesture starts suspended and
// runs only once resumed after one.
import { check, checkNoErrors, openPage, pageState, runTest, sleep, waitForState }
  from './lib.mjs';

// Also keeps every sound output the page makes, to see that the show's runs.
function soundWaitsForAGesture() {
  const Original = window.AudioContext;
  // navigator.userActivation is set from the start under puppeteer: the
  // visitor's gestures are counted here instead.
  let gesture = false;
  for (const type of ['pointerdown', 'keydown']) {
    window.addEventListener(type, (event) => {
      if (event.isTrusted) gesture = true;
    }, true);
  }
  const activated = () => gesture;
  window.audioContexts = [];
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      this.allowed = activated();
      if (!this.allowed) super.suspend();
      window.audioContexts.push(this);
    }
    get state() {
      return this.allowed ? super.state : 'suspended';
    }
    resume() {
      if (activated()) this.allowed = true;
      return this.allowed ? super.resume() : Promise.resolve();
    }
  };
}

runTest(async ({ server, browser }) => {
  const { url } = await server();
  const page = await openPage(await browser(), url,
                              { beforeLoad: soundWaitsForAGesture });
  await page.waitForSelector('#panel.open', { visible: true, timeout: 20000 });
  await sleep(1000);
  check(await pageState(page) === 'loading', `data-state is "${await pageState(page)}" before Play`);
  const controls = await page.evaluate(() => Array.from(
    document.querySelectorAll('#panel.open button, #panel.open h1:not(:empty), #panel.open p:not(:empty)'),
    (element) => `${element.tagName}:${element.textContent}`));
  check(controls.length === 1 && controls[0] === 'BUTTON:Play',
        `the panel holds ${JSON.stringify(controls)}, not one "Play" control`);

  await page.click('#panel-button');
  await waitForState(page, 'playing', 5000);
  await sleep(1000);
  const sound = await page.evaluate(() => window.audioContexts.map((context) => context.state));
  check(sound.includes('running'), `no sound output runs after Play: ${JSON.stringify(sound)}`);
  checkNoErrors(page);
});
