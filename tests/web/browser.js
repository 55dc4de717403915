// Debian's Chromium, headless and fresh, driven by puppeteer-core, and the
// site served on the loopback: what every web test starts from.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { before, after } = require('node:test');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../scripts/serve-web.js');

const kTop = path.resolve(__dirname, '../..');
const kSite = process.env.INTRO_WEB_SITE || path.join(kTop, 'build-web/site');

function chromiumPath() {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        /* not here */
      }
    }
  }
  throw new Error('no chromium on PATH (scripts/install-packages installs it)');
}

// A browser with a profile of its own, removed again by close().
async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-chromium-'));
  // Without a GPU, WebGL (the monitor look's) runs on SwiftShader, which Chromium asks to be chosen by name.
  const args = [
    '--headless',
    '--disable-gpu',
    '--enable-unsafe-swiftshader',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    ignoreDefaultArgs: ['--headless=new'],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Serves `folder` (the built site by default) on a free loopback port.
async function serveSite(folder = kSite) {
  const server = await serve(folder, 0);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Inside a describe(): a browser and the served site for its tests, both
// closed after them. Their fields are set once the tests run.
function browserAndSite() {
  const context = {};
  before(async () => {
    [context.browser, context.site] = await Promise.all([launchBrowser(), serveSite()]);
  });
  after(async () => {
    await context.browser.close();
    context.site.server.close();
  });
  return context;
}

// Opens `url` in a new page, hands it to `use`, and closes it again.
async function withPage(browser, url, use) {
  const page = await browser.newPage();
  try {
    await page.goto(url);
    return await use(page);
  } finally {
    await page.close();
  }
}

// Waits until window.intro.state is one of `states`.
async function waitForState(page, states, timeout = 30000) {
  await page.waitForFunction((wanted) => wanted.includes(window.intro?.state), { timeout, polling: 20 }, states);
}

// The machine time frame `n` starts at, in seconds, as the display scans it out.
const frameStart = (n) => Math.floor((n * 525 * 32000000) / 1007) / 1e9;

// Waits until the run is paused on a frame and the canvas shows it. A pause
// takes hold at the machine's next step, a paused seek once its replay is
// there; the canvas shows the frame held at the animation frame after that.
// Held, the machine time is the moment the frame on the canvas starts at.
async function waitForHeldFrame(page, timeout = 5000) {
  const held = `intro.paused && intro.frame >= 0 && Math.abs(intro.machineTime - (${frameStart})(intro.frame)) < 1e-6`;
  await page.waitForFunction(held, { polling: 10, timeout });
}

module.exports = {
  kTop,
  kSite,
  launchBrowser,
  serveSite,
  browserAndSite,
  withPage,
  waitForState,
  frameStart,
  waitForHeldFrame,
};
