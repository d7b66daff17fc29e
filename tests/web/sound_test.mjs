// The tune plays at 11025 frames per second in the page as it does
// natively: a 441 Hz mono tone at 22050 Hz, played in stereo frames, has the
// same pitch in what the page hands to Web Audio (tapped at the ScriptProcessor's
// output) as in drifnox-capture's sound for the same file. The program's
// output moves to an audio context at the tune's rate when the tune starts:
// what an earlier output played before it is silence.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { check, checkNoErrors, openPage, runTest, sleep, tempDir, tonePitch, waitForState }
  from './lib.mjs';

const kToneHz = 441;

// Records every block the program's ScriptProcessors hand on, both channels,
// each output (and its context's rate) apart.
function tapTheSound() {
  window.soundTap = { outputs: [] };
  const handlerProperty = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype,
                                                          'onaudioprocess');
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    const output = { rate: this.sampleRate, blocks: [] };
    window.soundTap.outputs.push(output);
    Object.defineProperty(node, 'onaudioprocess', {
      configurable: true,
      get: () => handlerProperty.get.call(node),
      set: (handler) => handlerProperty.set.call(node, handler && ((event) => {
        handler(event);
        const out = event.outputBuffer;
        output.blocks.push([out.getChannelData(0).slice(), out.getChannelData(1).slice()]);
      })),
    });
    return node;
  };
}

// The last output's tap as 16-bit stereo PCM, base64, and whether every
// output before it played only silence.
function tappedPcm() {
  const { outputs } = window.soundTap;
  if (outputs.length === 0) return { rate: 0, base64: '', silentBefore: true };
  const { rate, blocks } = outputs[outputs.length - 1];
  const silentBefore = outputs.slice(0, -1).every(
    (output) => output.blocks.every((block) => block.every((channel) => channel.every((x) => x === 0))));
  const frames = blocks.reduce((sum, [left]) => sum + left.length, 0);
  const pcm = new Int16Array(frames * 2);
  let at = 0;
  for (const [left, right] of blocks) {
    for (let i = 0; i < left.length; ++i) {
      pcm[at++] = Math.max(-32768, Math.min(32767, Math.round(left[i] * 32767)));
      pcm[at++] = Math.max(-32768, Math.min(32767, Math.round(right[i] * 32767)));
    }
  }
  const bytes = new Uint8Array(pcm.buffer);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return { rate, base64: btoa(text), silentBefore };
}

// The samples of a WAV file's data chunk.
function wavData(file) {
  const wav = fs.readFileSync(file);
  for (let at = 12; at + 8 <= wav.length;) {
    const size = wav.readUInt32LE(at + 4);
    if (wav.toString('ascii', at, at + 4) === 'data') return wav.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file} has no data chunk`);
}

function nativePitch(mediaDir, dir) {
  const wav = path.join(dir, 'native.wav');
  execFileSync(process.env.DRIFNOX_CAPTURE, ['--dir', mediaDir, '--wav', wav, '--frames', '300'],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  const raw = path.join(dir, 'native.raw');
  fs.writeFileSync(raw, wavData(wav));
  return tonePitch(raw, 48000);
}

// The longest run of frames, from the first sound on, where both channels
// are near silence: a steady tone at -6 dB has none longer than a frame.
function longestGap(pcm) {
  const samples = new Int16Array(pcm.buffer, pcm.byteOffset, pcm.length / 2);
  let frame = 0;
  while (frame * 2 < samples.length && samples[frame * 2] === 0) ++frame;
  let longest = 0;
  for (let run = 0; frame * 2 < samples.length; ++frame) {
    const quiet = Math.abs(samples[frame * 2]) < 64 && Math.abs(samples[frame * 2 + 1]) < 64;
    run = quiet ? run + 1 : 0;
    longest = Math.max(longest, run);
  }
  return longest;
}

runTest(async ({ server, browser }) => {
  const media = tempDir();
  execFileSync('sox', ['-n', '-r', '22050', '-c', '1', path.join(media, 'music.ogg'),
                       'synth', '6', 'sine', String(kToneHz), 'gain', '-6']);
  const { url } = await server({ dirs: [media] });
  const page = await openPage(await browser(), url, { beforeLoad: tapTheSound });
  await waitForState(page, 'playing');
  await sleep(4000);
  const { rate, base64, silentBefore } = await page.evaluate(tappedPcm);
  check(rate > 0, 'the program never made its ScriptProcessor');
  check(silentBefore, 'an output before the last played sound');
  const dir = tempDir();
  const raw = path.join(dir, 'web.raw');
  fs.writeFileSync(raw, Buffer.from(base64, 'base64'));
  check(fs.statSync(raw).size >= rate * 4 * 2, `only ${fs.statSync(raw).size} bytes were tapped`);
  const gap = longestGap(fs.readFileSync(raw));
  check(gap <= 2, `the tone falls silent for ${gap} frames in the page`);

  const web = tonePitch(raw, rate);
  const native = nativePitch(media, dir);
  console.log(`web (at ${rate} Hz): ${web.join(' ')} Hz; native: ${native.join(' ')} Hz`);
  for (const [channel, heard] of web.entries()) {
    check(Math.abs(heard - native[channel]) <= native[channel] * 0.001,
          `channel ${channel}: ${heard} Hz in the page, ${native[channel]} Hz natively`);
    check(Math.abs(native[channel] - kToneHz) <= kToneHz * 0.01,
          `channel ${channel}: ${native[channel]} Hz natively, not ${kToneHz} Hz`);
  }
  checkNoErrors(page);
});
