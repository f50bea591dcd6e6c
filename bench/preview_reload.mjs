// Holds a page of the preview open in headless Chromium (Debian's, through puppeteer-core
// from the web audits' folder, see lark_install_web_audits) and prints, for every load of
// it, "loaded T": the wall-clock time in milliseconds at which its DOMContentLoaded fired,
// as the page itself measured it. Used by bench_preview_reload.
//
//   node preview_reload.mjs URL
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import fs from 'node:fs';

const auditsDir = process.env.LARK_WEB_AUDITS || path.join(os.homedir(), '.cache', 'larkpage-web-audits');
const require = createRequire(path.join(auditsDir, 'package.json'));
const puppeteer = (await import(require.resolve('puppeteer-core'))).default;

const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-sync',
  '--disable-background-networking', '--disable-component-update'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lark-reload-'));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir });
const stop = async () => {
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
  process.exit(0);
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);

const page = await browser.newPage();
await page.exposeFunction('larkLoaded', (at) => { console.log(`loaded ${at}`); });
await page.evaluateOnNewDocument(() => {
  document.addEventListener('DOMContentLoaded', () => {
    window.larkLoaded(performance.timeOrigin + performance.now());
  });
});
await page.goto(process.argv[2], { waitUntil: 'domcontentloaded' });
