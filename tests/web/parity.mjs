// kestrova-cli built for node against the native kestrova-cli: each case run
// by both in a copy of the examples, the exit status and the JSON document
// compared (harness.mjs). Prints the figures that differed in the last bits.
//   node parity.mjs <native kestrova-cli> <kestrova-cli.js> <examples folder>
import { execFileSync, spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { compareDocuments } from "./harness.mjs";

const [nativeCli, webCli, examples] = process.argv.slice(2).map((path) => resolve(path));
const work = mkdtempSync(join(tmpdir(), "kestrova-parity-"));
cpSync(examples, work, { recursive: true });
// The example box is GBK, as Notepad on a Chinese Windows writes it; the same
// box saved as UTF-8 with its mark, as a newer Notepad saves it.
const utf8 = execFileSync("iconv", ["-f", "GB18030", "-t", "UTF-8", join(work, "挂轮库.txt")]);
writeFileSync(join(work, "utf8-box.txt"), Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), utf8]));

// A long list of varied gears, for the figures that pass through the maths
// library: helix, pressure and lead angles, shifts, modules and widths.
const rows = ["名称,齿数,模数,螺旋角,头数,旋向,滚刀旋向,导程角,齿宽,进给量,进给方向,压力角,变位系数,精度等级,齿厚偏差"];
const angles = ["0", "8°6'34\"", "12°30'", "15", "22.5", "30", "45"];
for (let i = 0; i < 42; ++i) {
  const teeth = 17 + ((i * 37) % 140);
  const module = ["1.5", "2", "2.5", "3", "4", "5", "6"][i % 7];
  rows.push([`G-${i}`, teeth, module, `"${angles[(i * 3) % 7].replace(/"/g, '""')}"`, 1 + (i % 3 === 0 ? 1 : 0),
             i % 2 ? "左" : "右", i % 5 ? "右" : "左", `${2 + (i % 3)}°${(i * 7) % 60}'`, 20 + (i % 9) * 5,
             ["0.8", "1", "1.5"][i % 3], i % 4 ? "向下" : "向上", i % 6 ? "20" : "14.5", ((i % 9) - 4) / 10,
             5 + (i % 5), i % 3 ? "-80/-160" : ""].join(","));
}
writeFileSync(join(work, "varied.csv"), "\ufeff" + rows.join("\r\n") + "\r\n");

// And gears drawn at random, a new draw each run (its seed printed): odd and
// even counts, steep and negative helices with the hand left to the sign,
// shifts, pressure angles, deviations in µm and mm.
const seed = Number(process.env.KESTROVA_PARITY_SEED || Math.floor(Math.random() * 2 ** 32));
console.log(`random gears: seed ${seed} (KESTROVA_PARITY_SEED=${seed} draws them again)`);
let state = seed >>> 0;
const random = () => {  // mulberry32
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
};
const pick = (list) => list[Math.floor(random() * list.length)];
const drawn = ["名称,齿数,模数,螺旋角,旋向,导程角,齿宽,压力角,变位系数,精度等级,齿厚偏差"];
for (let i = 0; i < 40; ++i) {
  const angle = (random() * 90 - 45).toFixed(random() < 0.5 ? 0 : 3);
  drawn.push([`R-${i}`, 5 + Math.floor(random() * 296), pick(["1", "1.5", "2", "2.5", "3", "4", "6", "10"]), angle,
              angle.startsWith("-") ? "" : pick(["右", "左", ""]), pick(["", "3°5'"]), pick(["", "20", "40", "80"]),
              pick(["20", "14.5", "25"]), (random() * 1.6 - 0.6).toFixed(2), pick(["6", "7", "8"]),
              pick(["", "-80/-160", "-0.05/-0.1 mm"])].join(","));
}
writeFileSync(join(work, "drawn.csv"), drawn.join("\r\n") + "\r\n");

// The random gears' differentials: their error is a difference of
// near-equal numbers (see compareDocuments); everything else to the last bits.
const kDifferences = new Set(["error", "helix_deviation_um", "tolerance_share", "helix_angle_error_arcsec"]);

const cases = [
  ["exact", ["setup", "--teeth", "57", "--module", "3", "--angle", "9°9'9\"", "--face-width", "40", "--json"]],
  ["spur", ["setup", "--teeth", "40", "--module", "2", "--angle", "0", "--face-width", "30", "--json"]],
  ["differential indexing", ["setup", "--teeth", "113", "--module", "3", "--angle", "15", "--face-width", "40", "--json"]],
  ["indexing, left hand, 2013", ["setup", "--teeth", "127", "--module", "4", "--angle", "15", "--hand", "左",
                                "--standard", "2013", "--grade", "6", "--thickness-deviation=-80/-160", "--json"]],
  ["a gear to buy", ["setup", "--teeth", "113", "--method", "exact", "--json"]],
  ["full-width digits", ["setup", "--teeth", "５７", "--module", "３", "--angle", "１５", "--json"]],
  ["a tooth count that is no number", ["setup", "--teeth", "abc", "--json"]],
  ["a helix angle too steep", ["setup", "--teeth", "57", "--angle", "95", "--json"]],
  ["a module below zero", ["setup", "--teeth", "57", "--module", "-3", "--json"]],
  ["a usage error", ["setup", "--teeth", "57", "--standard", "1999", "--json"]],
  ["a UTF-8 box", ["setup", "--teeth", "57", "--module", "3", "--library", "utf8-box.txt", "--json"]],
  ["a missing profile", ["setup", "--teeth", "57", "--machine", "nowhere.toml", "--json"]],
  ["the job list with the gears to buy", ["jobs", "工件清单.csv", "--json"]],
  ["42 varied gears", ["jobs", "varied.csv", "--json"]],
  ["40 random gears", ["jobs", "drawn.csv", "--json"]],
  ["a check that is right", ["check", "--teeth", "57", "--module", "20", "--face-width", "40", "--hand", "左",
                             "--index", "20/25*30/57", "--ef", "36/36", "--differential", "20/95*34/100",
                             "--direction", "反向", "--feed-gears", "26/52", "--feed-box", "39/45", "--json"]],
  ["a check that is wrong", ["check", "--teeth", "57", "--module", "20", "--index", "20/25*30/55", "--json"]],
];

const run = (program, args) => {
  const command = program.endsWith(".js") ? [process.execPath, [program, ...args]] : [program, args];
  const result = spawnSync(command[0], command[1], { cwd: work, encoding: "utf8", env: { ...process.env, LANG: "C.UTF-8" } });
  return { status: result.status, out: result.stdout, err: result.stderr };
};

let failed = 0;
const lastBits = new Map();
for (const [name, args] of cases) {
  const native = run(nativeCli, args);
  const web = run(webCli, args);
  const problems = [];
  if (native.status !== web.status) problems.push(`exit ${native.status} against ${web.status}: ${web.err}`);
  let documents;
  try {
    documents = [JSON.parse(native.out), JSON.parse(web.out)];
  } catch (error) {
    problems.push(`no JSON: ${error.message}\nnative: ${native.out.slice(0, 300)}\nweb: ${web.out.slice(0, 300)}`);
  }
  if (documents) {
    const differences = name === "40 random gears" ? kDifferences : new Set();
    const { failures, lastBits: bits } = compareDocuments(documents[0], documents[1], new Set(), differences);
    problems.push(...failures);
    for (const path of bits) lastBits.set(path, (lastBits.get(path) || []).concat(name));
  }
  if (problems.length) {
    ++failed;
    console.log(`FAIL ${name}\n  ${problems.join("\n  ")}`);
  } else {
    console.log(`ok   ${name} (exit ${native.status})`);
  }
}
console.log(lastBits.size ? "Figures that differed in the last bits:" : "Every figure identical to the last bit.");
for (const [path, names] of lastBits) console.log(`  ${path}  (${names.join("; ")})`);
rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
