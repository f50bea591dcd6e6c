// Audits pages of a site with real readers, for the tests and the benchmarks:
//
//   web-audit.mjs lighthouse [--form-factor mobile|desktop] [--audits ID,ID] URL...
//       Lighthouse's four categories on each page: a line per page with the scores out of
//       100 ("URL FORM performance 100 accessibility 100 best-practices 100 seo 100"),
//       then a line for each audit that cost points ("  cost CATEGORY ID SCORE VALUE") and
//       for each audit asked for ("  audit ID SCORE NUMERIC-VALUE").
//   web-audit.mjs contrast [--scheme light|dark] [--width PX] URL...
//       axe-core's colour contrast rule (the one Lighthouse uses) on each page, with
//       prefers-color-scheme emulated: a line per page ("URL SCHEME WIDTH checked N lowest
//       RATIO"), then "  low RATIO COLOURS TARGET" for each text below its required ratio
//       and "  unsure TARGET" for text whose background axe could not tell.
//   web-audit.mjs vnu FILE...
//       The Nu HTML Checker's errors in the files, a line each: "FILE:LINE: MESSAGE | EXTRACT".
//
// Lighthouse and the checker come from the folder that lark_install_web_audits
// (scripts/packages.sh) fills, named by LARK_WEB_AUDITS; the browser is Debian's chromium.
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import fs from 'node:fs';

const auditsDir = process.env.LARK_WEB_AUDITS || path.join(os.homedir(), '.cache', 'larkpage-web-audits');
const require = createRequire(path.join(auditsDir, 'package.json'));
const chromePath = process.env.CHROME_PATH || '/usr/bin/chromium';
const chromeFlags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-sync',
  '--disable-background-networking', '--disable-component-update', '--disable-dev-shm-usage'];
if (process.getuid && process.getuid() === 0) chromeFlags.push('--no-sandbox');

function parseArgs(argv) {
  const options = {};
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i].startsWith('--')) options[argv[i].slice(2)] = argv[++i];
    else rest.push(argv[i]);
  }
  return { options, rest };
}

async function importFrom(name) {
  return import(require.resolve(name));
}

async function runLighthouse(urls, options) {
  const { default: lighthouse } = await importFrom('lighthouse');
  const chromeLauncher = await importFrom('chrome-launcher');
  const desktop = options['form-factor'] === 'desktop';
  const config = desktop ? (await importFrom('lighthouse/core/config/desktop-config.js')).default : undefined;
  const wanted = (options.audits || '').split(',').filter(Boolean);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lark-lighthouse-'));
  const chrome = await chromeLauncher.launch({ chromePath, chromeFlags, userDataDir });
  try {
    for (const url of urls) {
      const flags = { port: chrome.port, output: 'json', logLevel: 'error',
        onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] };
      const result = await lighthouse(url, flags, config);
      const lhr = result.lhr;
      const scores = {};
      for (const [id, category] of Object.entries(lhr.categories))
        scores[id] = category.score === null ? null : Math.round(category.score * 100);
      const failed = [];
      for (const category of Object.values(lhr.categories))
        for (const ref of category.auditRefs) {
          const audit = lhr.audits[ref.id];
          if (ref.weight > 0 && audit.score !== null && audit.score < 1)
            failed.push({ category: category.id, id: ref.id, score: audit.score,
              value: audit.displayValue || '' });
        }
      const audits = {};
      for (const id of wanted)
        if (lhr.audits[id]) audits[id] = { score: lhr.audits[id].score,
          numericValue: lhr.audits[id].numericValue, value: lhr.audits[id].displayValue || '' };
      if (lhr.runtimeError) throw new Error(`${url}: ${lhr.runtimeError.message}`);
      const line = [url, desktop ? 'desktop' : 'mobile'];
      for (const [id, score] of Object.entries(scores)) line.push(id, score === null ? 'none' : score);
      console.log(line.join(' '));
      for (const f of failed) console.log(`  cost ${f.category} ${f.id} ${f.score} ${f.value}`);
      for (const [id, a] of Object.entries(audits)) console.log(`  audit ${id} ${a.score} ${a.numericValue}`);
    }
  } finally {
    await chrome.kill();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}

async function runContrast(urls, options) {
  const puppeteer = (await importFrom('puppeteer-core')).default;
  const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const scheme = options.scheme || 'light';
  const width = Number(options.width || 1280);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lark-contrast-'));
  const browser = await puppeteer.launch({ executablePath: chromePath, headless: true,
    args: chromeFlags, userDataDir });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width, height: 900 });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    for (const url of urls) {
      await page.goto(url, { waitUntil: 'load' });
      await page.evaluate(axeSource);
      const report = await page.evaluate(async () => {
        // eslint-disable-next-line no-undef
        const r = await axe.run(document, { runOnly: ['color-contrast'], resultTypes: ['violations', 'passes'] });
        const nodes = (list) => list.flatMap((rule) => rule.nodes.map((n) => ({
          target: n.target.join(' '),
          ratio: n.any.concat(n.all, n.none).map((c) => c.data && c.data.contrastRatio).find((x) => x) || null,
          colors: n.any.concat(n.all, n.none).map((c) => c.data && `${c.data.fgColor} on ${c.data.bgColor}`).find((x) => x) || '',
        })));
        return { violations: nodes(r.violations), passes: nodes(r.passes),
          incomplete: r.incomplete.flatMap((rule) => rule.nodes.map((n) => n.target.join(' '))) };
      });
      const all = report.passes.concat(report.violations).filter((n) => n.ratio);
      const lowest = all.length ? Math.min(...all.map((n) => n.ratio)) : 'none';
      console.log(`${url} ${scheme} ${width} checked ${all.length} lowest ${lowest}`);
      for (const n of report.violations) console.log(`  low ${n.ratio} ${n.colors} ${n.target}`);
      for (const t of report.incomplete) console.log(`  unsure ${t}`);
    }
  } finally {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}

function runVnu(files) {
  const jar = require.resolve('vnu-jar/build/dist/vnu.jar');
  const run = spawnSync('java', ['-Xss1024k', '-jar', jar, '--format', 'json', '--errors-only', ...files],
    { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  if (run.error) throw run.error;
  // The checker writes its report to standard error and exits 1 when it found errors.
  let report;
  try {
    report = JSON.parse(run.stderr);
  } catch {
    throw new Error(`the Nu HTML Checker did not report: ${run.stderr}${run.stdout}`);
  }
  for (const m of report.messages)
    if (m.type === 'error' || m.subType === 'fatal')
      console.log(`${decodeURI((m.url || '').replace(/^file:/, ''))}:${m.lastLine}: ${m.message} | ${(m.extract || '').replace(/\n/g, ' ')}`);
}

const [command, ...argv] = process.argv.slice(2);
const { options, rest } = parseArgs(argv);
try {
  if (command === 'lighthouse') await runLighthouse(rest, options);
  else if (command === 'contrast') await runContrast(rest, options);
  else if (command === 'vnu') runVnu(rest);
  else {
    console.error('usage: web-audit.mjs lighthouse|contrast|vnu [options] URL|FILE...');
    process.exit(2);
  }
} catch (e) {
  console.error(e.stack || String(e));
  process.exit(1);
}
