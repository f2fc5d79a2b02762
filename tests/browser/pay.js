'use strict';
// The game's browser for the payment tests: opens the address the game hands it in Debian's headless
// Chromium with a fresh profile, changes the page's form as the plan says, presses "Pay" and writes what
// happened as JSON. The game runs it as its browser program: pay.js ADDRESS --plan FILE --result FILE.
//   plan: {"forgeAmount": "5000"}  adds an amount of the player's choosing to the form and to the page
//         {"comeBack": true}        goes back to the payment address after paying, to press "Pay" again
const { chromium } = require('playwright-core');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Never outlives a stuck browser: the test waits for the result file with a bound of its own.
setTimeout(() => process.exit(3), 60000).unref();

function optionOf(args, name) {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : undefined;
}

function chromiumOnPath() {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH');
}

async function pressPay(page, result) {
  await Promise.all([page.waitForNavigation(), page.click('button[value="pay"]')]);
  result.answers.push(await page.locator('h1').innerText());
}

async function run(address, plan, result) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quilla-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumOnPath(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
    timeout: 30000,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.setDefaultTimeout(20000);
    // The forms the page sends, as the server receives them.
    page.on('request', (request) => {
      if (request.method() === 'POST') result.posted.push(request.postData() || '');
    });
    await page.goto(address);
    result.shown = await page.locator('body').innerText();
    if (plan.forgeAmount) {
      await page.evaluate((amount) => {
        const form = document.querySelector('form');
        const field = document.createElement('input');
        field.type = 'hidden';
        field.name = 'amount';
        field.value = amount;
        form.appendChild(field);
        for (const bold of document.querySelectorAll('b')) {
          if (bold.textContent.startsWith('Rs ')) bold.textContent = 'Rs ' + amount;
        }
      }, String(plan.forgeAmount));
    }
    await pressPay(page, result);
    if (plan.comeBack) {
      // Back on the payment address of an order already paid: the page must not offer "Pay" again.
      await page.goBack();
      result.back = await page.locator('body').innerText();
      result.payOfferedAgain = (await page.locator('button[value="pay"]').count()) > 0;
    }
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const args = process.argv.slice(2);
  const address = args[0];
  const resultFile = optionOf(args, '--result');
  const plan = JSON.parse(fs.readFileSync(optionOf(args, '--plan'), 'utf8'));
  const result = { address, shown: '', posted: [], answers: [] };
  try {
    await run(address, plan, result);
  } catch (error) {
    result.error = String(error);
  }
  // Written whole in one step, so that the test never reads half a result.
  fs.writeFileSync(resultFile + '.part', JSON.stringify(result));
  fs.renameSync(resultFile + '.part', resultFile);
}

main().catch((error) => {
  process.stderr.write(String(error) + '\n');
  process.exit(2);
});
