// Errors: a missing or broken data file ends the page's run with exactly the
// native run's DOS screen text and exit code; a bad parameter is refused.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { kSite, launchBrowser, serveSite, withPage, waitForState } = require('./browser.js');
const { kTimeOfDay, runNative } = require('./native.js');

// A copy of the site whose data files are changed by `alter(folder)`.
function alteredSite(alter) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-site-'));
  for (const name of fs.readdirSync(kSite)) fs.copyFileSync(path.join(kSite, name), path.join(folder, name));
  alter(folder);
  return folder;
}

// Runs the page on `folder`'s site unpaced to the end; {console, exitCode}.
async function pageRun(browser, folder, query = `autostart&run-to=60&time-of-day=${kTimeOfDay}`) {
  const site = await serveSite(folder);
  try {
    return await withPage(browser, `${site.url}?${query}`, async (page) => {
      await waitForState(page, ['ended']);
      return page.evaluate(() => ({ console: intro.console, exitCode: intro.exitCode,
        shown: document.getElementById('console').textContent,
        exitShown: document.getElementById('exit-code').textContent }));
    });
  } finally {
    site.server.close();
  }
}

describe('errors', () => {
  let browser;
  const folders = [];
  before(async () => { browser = await launchBrowser(); });
  after(async () => {
    await browser.close();
    for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
  });

  const cases = [
    { what: 'a missing Lame.Snd', alter: (f) => fs.rmSync(path.join(f, 'Lame.Snd')),
      console: 'Runtime error 002 at 0000:0123.\n', exitCode: 2 },
    { what: 'a missing EGAVGA.BGI', alter: (f) => fs.rmSync(path.join(f, 'EGAVGA.BGI')),
      console: 'BGI Error: Graphics not initialized (use InitGraph)\n', exitCode: 1 },
    { what: 'an EGAVGA.BGI cut short', alter: (f) => fs.truncateSync(path.join(f, 'EGAVGA.BGI'), 20),
      console: 'BGI Error: Graphics not initialized (use InitGraph)\n', exitCode: 1 },
  ];
  for (const test of cases) {
    it(`ends as the native run does with ${test.what}`, async () => {
      const folder = alteredSite(test.alter);
      folders.push(folder);
      const [page, native] = await Promise.all([pageRun(browser, folder), runNative(['--dos-directory', folder])]);
      assert.deepEqual({ console: native.stdout, exitCode: native.code },
        { console: test.console, exitCode: test.exitCode }, 'the native run');
      assert.deepEqual({ console: page.console, exitCode: page.exitCode },
        { console: native.stdout, exitCode: native.code });
      assert.equal(page.shown, native.stdout, 'the text under the picture');
      assert.equal(page.exitShown, `exit code ${native.code}`);
    });
  }

  const refused = [
    { query: 'autostart&card-memory=3', console: "card-memory: '3' is not one of 256, 512, 768, 1024\n" },
    { query: 'autostart&machine=386', console: "machine: '386' is not one of 486, 286, host\n" },
    { query: 'autostart&run-to=soon', console: "run-to: 'soon' is not a number of seconds\n" },
  ];
  for (const test of refused) {
    it(`refuses ${test.query} with the option's message and 64`, async () => {
      const result = await pageRun(browser, kSite, test.query);
      assert.deepEqual({ console: result.console, exitCode: result.exitCode }, { console: test.console, exitCode: 64 });
    });
  }
});
