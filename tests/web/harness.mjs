// Compares two JSON documents of the same run, one from the native build and
// one from the WebAssembly build. Texts, whole numbers, nulls and the shape
// must be identical; a floating-point figure may differ only in its last bits
// (relative 1e-13), as the maths libraries' sin, cos, asin, atan2 and hypot do.
// Gives the differences that fail and the paths of the figures that differed
// within the tolerance.
export const kRelative = 1e-13;

// `differences`: keys whose figure is the difference of two near-equal
// numbers (a train's error against its target, and what follows from it):
// a last bit of the target, which two maths libraries may round apart, is a
// larger share of them, so they are held to kDifference instead.
export const kDifference = 1e-6;
export function compareDocuments(native, web, ignored = new Set(), differences = new Set()) {
  const failures = [];
  const lastBits = [];
  const walk = (a, b, path) => {
    if (typeof a === "number" && typeof b === "number") {
      if (a === b) return;
      const scale = Math.max(Math.abs(a), Math.abs(b));
      const key = path.slice(path.lastIndexOf(".") + 1);
      if (differences.has(key) && !Number.isInteger(a) && Math.abs(a - b) <= kDifference * scale) {
        lastBits.push(path.replace(/\[\d+\]/g, "[]"));
        return;
      }
      if (Number.isInteger(a) && Number.isInteger(b) && scale < 2 ** 53 && !(Math.abs(a - b) <= kRelative * scale)) {
        failures.push(`${path}: ${a} against ${b}`);
      } else if (Math.abs(a - b) <= kRelative * scale) {
        lastBits.push(path.replace(/\[\d+\]/g, "[]"));
      } else {
        failures.push(`${path}: ${a} against ${b}`);
      }
      return;
    }
    if (Array.isArray(a) && Array.isArray(b)) {
      if (a.length !== b.length) failures.push(`${path}: ${a.length} items against ${b.length}`);
      for (let i = 0; i < Math.min(a.length, b.length); ++i) walk(a[i], b[i], `${path}[${i}]`);
      return;
    }
    if (a && b && typeof a === "object" && typeof b === "object" && !Array.isArray(a) && !Array.isArray(b)) {
      const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
      for (const key of keys) {
        if (ignored.has(key)) continue;
        if (!(key in a) || !(key in b)) {
          failures.push(`${path}.${key}: only in the ${key in a ? "native" : "web"} document`);
          continue;
        }
        walk(a[key], b[key], `${path}.${key}`);
      }
      return;
    }
    if (a !== b) failures.push(`${path}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`);
  };
  walk(native, web, "$");
  return { failures, lastBits: [...new Set(lastBits)] };
}

// What the browser tests share: named checks that print ok or FAIL and go on,
// and waiting for an expression in the page to hold.
export const kPathKeys = new Set(["file", "library", "sheet", "overview"]);  // the page's files live in its own file system

export function checks() {
  let failed = 0;
  return {
    async check(name, body) {
      try {
        await body();
        console.log(`ok   ${name}`);
      } catch (error) {
        ++failed;
        console.log(`FAIL ${name}\n  ${error.message}`);
      }
    },
    expect(condition, what) {
      if (!condition) throw new Error(what);
    },
    failed: () => failed,
  };
}

export async function waitUntil(evaluate, expression, what, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    if (await evaluate(`!!(${expression})`)) return;
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error(`waited ${seconds} s for ${what}`);
}

// Starts a headless browser and gives it with the address its standard
// error names (`listening`, a pattern whose first group is the address), and
// a way to stop it.
export async function startBrowser(spawn, command, args, listening) {
  const browser = spawn(command, args, { stdio: ["ignore", "ignore", "pipe"] });
  const address = await new Promise((done, fail) => {
    let text = "";
    browser.stderr.on("data", (chunk) => {
      text += chunk;
      const found = listening.exec(text);
      if (found) done(found[1]);
    });
    browser.on("exit", () => fail(new Error(`${command} ended: ${text}`)));
    setTimeout(() => fail(new Error(`${command} did not start: ${text}`)), 60000);
  });
  const stop = () => new Promise((done) => {
    browser.on("exit", done);
    browser.kill();
  });
  return { address, stop };
}

// A JSON protocol over a WebSocket (the DevTools protocol, WebDriver BiDi):
// send(method, params, more) answers with the result, or throws what
// `errorOf` finds in an answer that failed.
export async function connect(WebSocket, address, errorOf) {
  const socket = new WebSocket(address, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
  await new Promise((done, fail) => {
    socket.once("open", done);
    socket.once("error", fail);
  });
  let nextId = 0;
  const waiting = new Map();
  socket.on("message", (data) => {
    const message = JSON.parse(data);
    if (message.id && waiting.has(message.id)) {
      const { done, fail } = waiting.get(message.id);
      waiting.delete(message.id);
      const error = errorOf(message);
      if (error) fail(new Error(error));
      else done(message.result);
    }
  });
  const send = (method, params = {}, more = {}) => new Promise((done, fail) => {
    const id = ++nextId;
    waiting.set(id, { done, fail });
    socket.send(JSON.stringify({ id, method, params, ...more }));
  });
  return { send, close: () => socket.close() };
}

// Runs the native kestrova-cli in `folder` and gives its JSON document.
export function nativeDocument(spawnSync, program, folder, args) {
  const run = spawnSync(program, args, { cwd: folder, encoding: "utf8", env: { ...process.env, LANG: "C.UTF-8" } });
  return JSON.parse(run.stdout);
}
