// kestrova.html in headless Chromium, driven over the DevTools protocol, as
// a user would use it from file://: a set-up from the address, a bad tooth
// count, 验算, the job list's overview, a long list's progress and 取消, a
// box of one's own remembered and given back, a box that cannot be read, and
// screenshots at a desktop's and a phone's width.
//   node page.mjs <kestrova.html> <native kestrova-cli> <examples> <screenshot folder> [--figures]
// With --figures, prints the page's size and its warm timings instead.
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync, cpSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { createRequire } from "node:module";
import { checks, compareDocuments, connect, kPathKeys, nativeDocument, startBrowser, waitUntil } from "./harness.mjs";

const require = createRequire(import.meta.url);
const WebSocket = require("ws");

const [pagePath, nativeCli, examplesPath, screens] = process.argv.slice(2, 6).map((p) => resolve(p));
const figuresOnly = process.argv.includes("--figures");
const page = pathToFileURL(pagePath).href;
const profileDir = mkdtempSync(join(tmpdir(), "kestrova-chromium-"));
const work = mkdtempSync(join(tmpdir(), "kestrova-page-"));
cpSync(examplesPath, work, { recursive: true });

const chromium = await startBrowser(spawn, "chromium", ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
  "--remote-debugging-port=0", `--user-data-dir=${profileDir}`, "about:blank"], /DevTools listening on (ws:\S+)/);
const protocol = await connect(WebSocket, chromium.address, (message) => message.error && JSON.stringify(message.error));
const send = (method, params, sessionId) => protocol.send(method, params, { sessionId });

const { targetId } = await send("Target.createTarget", { url: "about:blank" });
const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
const tab = (method, params) => send(method, params, sessionId);
await tab("Page.enable");
await tab("Runtime.enable");
await tab("DOM.enable");

const evaluate = async (expression) => {
  const { result, exceptionDetails } = await tab("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
  if (exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(exceptionDetails)}`);
  return result.value;
};
const waitFor = (expression, what, seconds = 30) => waitUntil(evaluate, expression, what, seconds);
const open = async (query) => {
  await tab("Page.navigate", { url: page + query });
  await waitFor("document.body && document.body.dataset.ready === 'true'", "the page to start");
};
const native = (args) => nativeDocument(spawnSync, nativeCli, work, args);

const { check, expect, failed } = checks();
const sameDocument = (nativeDoc, webDocument) => {
  const { failures, lastBits } = compareDocuments(nativeDoc, webDocument, kPathKeys);
  expect(failures.length === 0, failures.join("\n  "));
  return lastBits;
};
// Waits for the result's frame to show `text` (its document loads after the answer).
const frameShows = (text) =>
  waitFor(`(document.getElementById('result-frame').contentDocument?.body?.innerText ?? '').includes(${JSON.stringify(text)})`,
          `the frame to show ${text}`);
// Picks `path` with the file input at `selector` (a 浏览…'s), as the file
// dialog would, and waits for the field `field` to name it.
const pickFile = async (selector, path, field, name) => {
  const { root } = await tab("DOM.getDocument", { depth: -1, pierce: true });
  const { nodeId } = await tab("DOM.querySelector", { nodeId: root.nodeId, selector });
  await tab("DOM.setFileInputFiles", { nodeId, files: [path] });
  await waitFor(`document.getElementById('${field}').value === '${name}'`, `${name} picked`);
};
const clickAndWait = async (button) => {
  await evaluate("window.kestrovaLastAnswer = null; document.getElementById('message').hidden = true");
  await evaluate(`document.getElementById('${button}').click()`);
  await waitFor("window.kestrovaLastAnswer || !document.getElementById('message').hidden", "an answer", 60);
};

if (figuresOnly) {
  await open("");
  const time = async (query, runs) => {
    for (const [key, value] of Object.entries(query)) {
      await evaluate(`document.querySelector('#page-setup [name=${key}]').value = ${JSON.stringify(value)}`);
    }
    const times = [];
    for (let i = 0; i <= runs; ++i) {
      await clickAndWait("setup-Command1");
      if (i > 0) times.push(await evaluate("window.kestrovaLastAnswer.ms"));  // the first is cold
    }
    times.sort((a, b) => a - b);
    return `median ${times[times.length >> 1].toFixed(1)} ms, slowest ${times[times.length - 1].toFixed(1)} ms`;
  };
  console.log(`kestrova.html: ${statSync(pagePath).size} bytes`);
  console.log(`exact (z 57, mn 3, β 9°9'9", B 40), warm: ${await time({ teeth: "57", module: "3", angle: "9°9'9\"", face_width: "40" }, 10)}`);
  console.log(`differential indexing (z 113, mn 3, β 15°), warm: ${await time({ teeth: "113", module: "3", angle: "15", face_width: "" }, 10)}`);
  console.log(`differential indexing (z 127, mn 4, β 15°), warm: ${await time({ teeth: "127", module: "4", angle: "15" }, 10)}`);
} else {
  await check("the address's set-up runs at once: differential indexing, the native document", async () => {
    await open("?teeth=113&module=3&angle=15");
    await waitFor("window.kestrovaLastAnswer", "the set-up");
    await frameShows("差动分齿");
    const json = JSON.parse(await evaluate("document.getElementById('result-json').textContent"));
    const bits = sameDocument(native(["setup", "--teeth", "113", "--module", "3", "--angle", "15", "--json"]), json);
    if (bits.length) console.log(`     last bits: ${bits.join(", ")}`);
    expect(await evaluate("!document.querySelector('#result-json').closest('details').open"), "JSON is not closed");
  });
  await check("a bad tooth count: the native message, the focus on 齿数", async () => {
    await evaluate("document.getElementById('setup-Text2').value = '11x3'");
    await clickAndWait("setup-Command1");
    const message = await evaluate("document.getElementById('message').textContent");
    const wanted = native(["setup", "--teeth", "11x3", "--json"]).error.message;
    expect(message === wanted, `"${message}" instead of "${wanted}"`);
    expect(await evaluate("document.activeElement.id") === "setup-Text2", "the focus is not on 齿数");
    expect(await evaluate("location.search").then((s) => s.includes("teeth=11x3")), "the address does not hold the field");
  });
  await check("the address is read as the CLI reads it: a line break refused on its field, R a hand", async () => {
    await open("?teeth=1%0A13&module=3&angle=15");
    await waitFor("document.getElementById('message').textContent !== ''", "the refusal");
    const message = await evaluate("document.getElementById('message').textContent");
    expect(message.includes("齿数"), `"${message}" does not name 齿数`);
    expect(await evaluate("document.activeElement.id") === "setup-Text2", "the focus is not on 齿数");
    await open("?teeth=57&module=3&angle=-15&hand=R");
    await waitFor("document.getElementById('message').textContent !== ''", "the refusal");
    const hand = await evaluate("document.getElementById('message').textContent");
    const wanted = native(["setup", "--teeth", "57", "--module", "3", "--angle", "-15", "--hand", "R", "--json"]).error.message;
    expect(hand === wanted, `"${hand}" instead of "${wanted}"`);
  });
  await check("验算 of the shop example's rank 1 says 对", async () => {
    await open("?teeth=57&module=20&face_width=40&hand=左&index_train=20/25*30/57&ef=36/36" +
               "&differential_train=20/95*34/100&direction=反向&feed_gears=26/52&feed_box=39/45");
    await clickAndWait("setup-Command3");
    await frameShows("结论：对");
  });
  await check("the example list's overview, the native document", async () => {
    await open("");
    await evaluate("document.getElementById('tab-jobs').click()");
    await clickAndWait("jobs-Command1");
    await frameShows("调整总表");
    const json = JSON.parse(await evaluate("document.getElementById('result-json').textContent"));
    sameDocument(native(["jobs", "工件清单.csv", "--json"]), json);
  });
  await check("a long list shows its progress, and 取消 stops it with nothing shown", async () => {
    const example = spawnSync("iconv", ["-f", "GB18030", "-t", "UTF-8", join(work, "工件清单.csv")], { encoding: "utf8" }).stdout;
    const [heading, ...jobs] = example.trim().split(/\r?\n/);
    const long = join(work, "长清单.csv");
    writeFileSync(long, [heading, ...Array.from({ length: 40 }, () => jobs).flat()].join("\r\n") + "\r\n");
    await open("?page=jobs");
    await pickFile("#jobs-Command3 ~ input[type=file]", long, "jobs-Text2", "长清单.csv");
    await evaluate("window.kestrovaLastAnswer = null; document.getElementById('jobs-Command1').click()");
    await waitFor("document.getElementById('jobs-Progress1').value > 0", "the progress to move");
    expect(await evaluate("document.getElementById('jobs-Command1').disabled"), "生成总表 takes input during the run");
    await evaluate("document.getElementById('jobs-Command4').click()");
    expect(await evaluate("document.getElementById('message').textContent").then((t) => t.startsWith("已取消")), "no word of the cancel");
    expect(await evaluate("document.getElementById('jobs-progress').hidden && !document.getElementById('jobs-Command1').disabled"),
           "the page did not come back after 取消");
    await new Promise((done) => setTimeout(done, 500));
    expect(await evaluate("window.kestrovaLastAnswer === null"), "a cancelled run showed a result");
    await evaluate("document.querySelector('#page-jobs .examples button').click()");
  });
  await check("a box of one's own is remembered, and the examples come back", async () => {
    const own = join(work, "我的挂轮库.txt");
    // The example box saved again as UTF-8, as a newer Notepad saves it.
    const box = spawnSync("iconv", ["-f", "GB18030", "-t", "UTF-8", join(work, "挂轮库.txt")]).stdout;
    writeFileSync(own, Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), box]));
    await pickFile("#setup-box-browse ~ input[type=file]", own, "setup-box", "我的挂轮库.txt");
    await open("?teeth=57&module=3");
    expect(await evaluate("document.getElementById('setup-box').value") === "我的挂轮库.txt", "the box was forgotten");
    await waitFor("window.kestrovaLastAnswer", "the set-up");
    expect(await evaluate("!window.kestrovaLastAnswer.failure"), "the set-up failed");
    expect(await evaluate("window.kestrovaLastAnswer.document.machine.library") === "/挂轮库/我的挂轮库.txt",
           "the set-up did not take the box picked");
    await evaluate("document.querySelector('.examples button').click()");
    expect(await evaluate("document.getElementById('setup-box').value") === "挂轮库.txt（示例）", "the example did not come back");
  });
  await check("a box that cannot be read: the native message, the focus on 挂轮库", async () => {
    const bad = join(work, "坏挂轮库.txt");
    writeFileSync(bad, "挂轮库\r\n3\r\n齿数\r\n20\r\n二十五\r\n30\r\n");
    await open("");
    await pickFile("#setup-box-browse ~ input[type=file]", bad, "setup-box", "坏挂轮库.txt");
    await evaluate("document.getElementById('setup-Text2').value = '57'");
    await clickAndWait("setup-Command1");
    const message = await evaluate("document.getElementById('message').textContent");
    const wanted = native(["setup", "--teeth", "57", "--library", bad, "--json"]).error.message;
    expect(message === wanted.replaceAll(bad, "/挂轮库/坏挂轮库.txt"), `"${message}" against "${wanted}"`);
    expect(await evaluate("document.activeElement.id") === "setup-box", "the focus is not on 挂轮库");
    await evaluate("document.querySelector('.examples button').click()");
  });
  await check("screenshots: a desktop, and a phone in one column with number keyboards", async () => {
    mkdirSync(screens, { recursive: true });
    const shoot = async (file, width, height, mobile) => {
      await tab("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: mobile ? 2 : 1, mobile });
      await open("?teeth=57&module=3&face_width=40");
      await waitFor("window.kestrovaLastAnswer", "the set-up");
      await new Promise((done) => setTimeout(done, 300));
      const { data } = await tab("Page.captureScreenshot", { format: "png", captureBeyondViewport: false });
      writeFileSync(join(screens, file), Buffer.from(data, "base64"));
    };
    await shoot("desktop.png", 1280, 1000, false);
    await shoot("phone.png", 390, 844, true);
    const columns = await evaluate("getComputedStyle(document.querySelector('#page-setup .fields')).gridTemplateColumns.split(' ').length");
    expect(columns === 1, `${columns} columns at 390 px`);
    const keyboard = await evaluate("document.getElementById('setup-Text2').inputMode + ' ' + document.getElementById('setup-Text7').inputMode");
    expect(keyboard === "numeric decimal", `keyboards ${keyboard}`);
  });
}

protocol.close();
await chromium.stop();
rmSync(profileDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
rmSync(work, { recursive: true, force: true });
process.exit(failed() ? 1 : 0);
