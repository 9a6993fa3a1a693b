// kestrova.html in headless Firefox from file://, driven over WebDriver BiDi:
// the address's set-up gives the differential-indexing sheet and the native
// document, a bad tooth count its message, and the example list's overview
// comes from the worker.
//   node firefox.mjs <kestrova.html> <native kestrova-cli> <examples>
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { createRequire } from "node:module";
import { checks, compareDocuments, connect, kPathKeys, nativeDocument, startBrowser, waitUntil } from "./harness.mjs";

const require = createRequire(import.meta.url);
const WebSocket = require("ws");

const [pagePath, nativeCli, examples] = process.argv.slice(2, 5).map((p) => resolve(p));
const page = pathToFileURL(pagePath).href;
const profile = mkdtempSync(join(tmpdir(), "kestrova-firefox-"));
const firefox = await startBrowser(spawn, "firefox-esr",
  ["--headless", "--remote-debugging-port", "0", "--profile", profile, "--no-remote"], /WebDriver BiDi listening on (ws:\S+)/);
const protocol = await connect(WebSocket, firefox.address.replace(/\/?$/, "/session"),
                               (message) => message.type === "error" && `${message.error}: ${message.message}`);
const send = protocol.send;

await send("session.new", { capabilities: {} });
const { contexts } = await send("browsingContext.getTree", {});
const context = contexts[0].context;
const evaluate = async (expression) => {
  const result = await send("script.evaluate", {
    expression: `JSON.stringify(${expression})`, target: { context }, awaitPromise: true });
  if (result.type === "exception") throw new Error(`${expression}: ${result.exceptionDetails.text}`);
  const value = result.result.value;
  return value === undefined ? undefined : JSON.parse(value);
};
const waitFor = (expression, what, seconds = 60) => waitUntil(evaluate, expression, what, seconds);
const native = (args) => nativeDocument(spawnSync, nativeCli, examples, args);

const { check, expect, failed } = checks();
// The frame's text, once its document has a body.
const frameText = "(document.getElementById('result-frame').contentDocument?.body?.innerText ?? '')";

await check("the address's set-up: differential indexing, the native document", async () => {
  await send("browsingContext.navigate", { context, url: page + "?teeth=113&module=3&angle=15", wait: "complete" });
  await waitFor("window.kestrovaLastAnswer", "the set-up");
  await waitFor(`${frameText}.includes("差动分齿")`, "the sheet to say 差动分齿");
  const json = JSON.parse(await evaluate("document.getElementById('result-json').textContent"));
  const { failures } = compareDocuments(native(["setup", "--teeth", "113", "--module", "3", "--angle", "15", "--json"]),
                                        json, kPathKeys);
  expect(failures.length === 0, failures.join("\n  "));
});
await check("a bad tooth count: its message and the focus on 齿数", async () => {
  await evaluate("(document.getElementById('setup-Text2').value = '0', window.kestrovaLastAnswer = null, document.getElementById('setup-Command1').click(), 1)");
  await waitFor("window.kestrovaLastAnswer", "the answer");
  const message = await evaluate("document.getElementById('message').textContent");
  const wanted = native(["setup", "--teeth", "0", "--json"]).error.message;
  expect(message === wanted, `"${message}" instead of "${wanted}"`);
  expect(await evaluate("document.activeElement.id") === "setup-Text2", "the focus is not on 齿数");
});
await check("the example list's overview from the worker", async () => {
  await evaluate("(document.getElementById('tab-jobs').click(), window.kestrovaLastAnswer = null, document.getElementById('jobs-Command1').click(), 1)");
  await waitFor("window.kestrovaLastAnswer", "the overview");
  await waitFor(`${frameText}.includes("调整总表")`, "the overview in the frame");
});

protocol.close();
await firefox.stop();
rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
process.exit(failed() ? 1 : 0);
