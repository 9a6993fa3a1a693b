"use strict";
// The page: 机床调整 and 调整总表 built from the windows' descriptions that
// the engine gives, the shop's files (the examples, or the user's own,
// remembered in this browser), and the runs: set-ups and checks here, job
// lists in a worker so that the page stays responsive.
(function () {
  const EXAMPLES = {
/*EXAMPLES*/
  };
  // Where each kind of file lives in the engine's file system: the name
  // shows on the sheets.
  const FOLDERS = { machine: "/机床文件", box: "/挂轮库", list: "/工件清单" };
  const STORE = "kestrova.file.";
  const $ = (id) => document.getElementById(id);

  function hexBytes(hex) {
    const bytes = new Uint8Array(hex.length / 2);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
    return bytes;
  }
  function toBase64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The files: the user's choice where this browser remembers one, else the example.
  const files = {};
  function loadFile(kind) {
    try {
      const kept = JSON.parse(localStorage.getItem(STORE + kind) || "null");
      if (kept && kept.name && typeof kept.data === "string") {
        files[kind] = { name: kept.name, bytes: fromBase64(kept.data), own: true };
        return;
      }
    } catch (e) { /* storage unavailable or spoilt: the example serves */ }
    files[kind] = { name: EXAMPLES[kind].name, bytes: hexBytes(EXAMPLES[kind].hex), own: false };
  }
  function keepFile(kind, name, bytes) {
    files[kind] = { name: name, bytes: bytes, own: true };
    try {
      localStorage.setItem(STORE + kind, JSON.stringify({ name: name, data: toBase64(bytes) }));
    } catch (e) {
      showMessage("浏览器没有记住“" + name + "”（存储已满或被禁用），本次仍然使用它。", true);
    }
    showFiles();
  }
  function backToExamples() {
    for (const kind of Object.keys(FOLDERS)) {
      try { localStorage.removeItem(STORE + kind); } catch (e) { /* nothing kept */ }
      loadFile(kind);
    }
    showFiles();
  }
  function pathOf(kind) { return FOLDERS[kind] + "/" + files[kind].name; }
  function fileList() {
    return Object.keys(FOLDERS).map((kind) => ({ folder: FOLDERS[kind], path: pathOf(kind), bytes: files[kind].bytes }));
  }
  const fileFields = { machine: [], box: [], list: [] };
  function showFiles() {
    for (const kind of Object.keys(fileFields)) {
      for (const input of fileFields[kind]) input.value = files[kind].name + (files[kind].own ? "" : "（示例）");
    }
  }
  function writeFiles(FS, list) {
    for (const file of list) {
      try { FS.mkdir(file.folder); } catch (e) { /* there already */ }
      FS.writeFile(file.path, file.bytes);
    }
  }

  // The engine: here for set-ups and checks; in a worker for job lists.
  const engineText = $("engine").textContent;
  let engine = null;
  function call(name, request) {
    writeFiles(engine.FS, fileList());
    const started = performance.now();
    const answer = JSON.parse(engine.ccall(name, "string", ["string"], [JSON.stringify(request)]));
    answer.ms = performance.now() - started;
    return answer;
  }

  const WORKER = `
    let engine = null;
    self.onmessage = async (event) => {
      const job = event.data;
      if (!engine) engine = await KestrovaEngine({ onProgress: (done, total) => self.postMessage({ done, total }) });
      for (const file of job.files) {
        try { engine.FS.mkdir(file.folder); } catch (e) {}
        engine.FS.writeFile(file.path, file.bytes);
      }
      const started = performance.now();
      const answer = JSON.parse(engine.ccall(job.name, "string", ["string"], [JSON.stringify(job.request)]));
      answer.ms = performance.now() - started;
      self.postMessage({ answer });
    };`;
  let worker = null;
  function startWorker() {
    const url = URL.createObjectURL(new Blob([engineText, WORKER], { type: "text/javascript" }));
    return new Worker(url);
  }

  // The forms, from the windows' descriptions.
  const controls = {};  // "setup.Text2" -> the element
  const keys = {};      // "teeth" -> the element, for the address
  // An address value a field cannot hold (a line break or another control
  // character, which a text box drops; a hand a choice does not list, such
  // as R): the field would show another value, and the run read it, so the
  // run reads the value as given, as the CLI and the window do: read alike
  // or refused on its field. Kept until the field is edited.
  const asGiven = new Map();  // element -> the address's value
  function buildForm(page, window, prefix, actions) {
    const section = $(page);
    let fields = document.createElement("div");
    fields.className = "fields";
    section.appendChild(fields);
    const buttons = document.createElement("div");
    buttons.className = "buttons";
    let row = null;
    window.controls.forEach((c, i) => {
      const id = prefix + "-" + c.name;
      const next = window.controls[i + 1];
      if (c.kind === "label") {
        // A label over a group of fields, not beside one.
        if (!next || next.kind === "label") {
          const h = document.createElement("p");
          h.className = "heading";
          h.textContent = c.text;
          section.appendChild(h);
          fields = document.createElement("div");
          fields.className = "fields";
          section.appendChild(fields);
          return;
        }
        row = document.createElement("div");
        row.className = "row";
        // The window's two columns: the second starts right of the middle.
        row.style.gridColumn = c.left < window.width / 3 ? "1" : "2";
        const label = document.createElement("label");
        label.textContent = c.text;
        row.appendChild(label);
        fields.appendChild(row);
        return;
      }
      if (c.kind === "text" || c.kind === "choice") {
        let element;
        if (c.kind === "choice") {
          element = document.createElement("select");
          for (const choice of c.choices) element.add(new Option(choice, choice, false, choice === c.text));
        } else {
          element = document.createElement("input");
          element.type = "text";
          element.value = c.text;
          element.setAttribute("inputmode", c.keyboard);
          element.autocomplete = "off";
        }
        element.id = id;
        element.name = c.key;
        const label = row.querySelector("label");
        label.htmlFor = id;
        row.appendChild(element);
        controls[prefix + "." + c.name] = element;
        if (c.key === "machine" || c.key === "list") {
          element.readOnly = true;
          fileFields[c.key].push(element);
        } else if (prefix === "setup") {
          keys[c.key] = element;
        }
        element.addEventListener("keydown", (event) => {
          if (event.key === "Enter") { event.preventDefault(); actions.button(); }
        });
        return;
      }
      if (c.kind === "browse") {
        const kind = row.querySelector("input").name;
        row.appendChild(browseButton(c.text, kind, id));
        if (kind === "machine") fields.appendChild(boxRow(prefix));
        return;
      }
      if (c.kind === "button" || c.kind === "second") {
        const button = document.createElement("button");
        button.type = "button";
        button.className = "run";
        button.id = id;
        button.textContent = c.text;
        button.addEventListener("click", c.kind === "button" ? actions.button : actions.second);
        buttons.appendChild(button);
        controls[prefix + "." + c.name] = button;
        return;
      }
      if (c.kind === "progress") {
        const line = document.createElement("div");
        line.className = "progress";
        line.hidden = true;
        line.id = prefix + "-progress";
        const bar = document.createElement("progress");
        bar.id = id;
        bar.value = 0;
        line.appendChild(bar);
        section.appendChild(buttons);
        section.appendChild(line);
        return;
      }
      if (c.kind === "cancel") {
        const button = document.createElement("button");
        button.type = "button";
        button.id = id;
        button.textContent = c.text;
        button.tabIndex = -1;  // a key pressed during the run never stops it by chance
        button.addEventListener("click", actions.cancel);
        $(prefix + "-progress").appendChild(button);
      }
    });
    if (!buttons.parentNode) section.appendChild(buttons);
    const examples = document.createElement("p");
    examples.className = "examples";
    const back = document.createElement("button");
    back.type = "button";
    back.className = "link";
    back.textContent = "改回示例文件";
    back.addEventListener("click", backToExamples);
    examples.appendChild(back);
    section.appendChild(examples);
  }
  // The box the set-ups take: in a browser it is picked, not found beside the profile.
  function boxRow(prefix) {
    const row = document.createElement("div");
    row.className = "row";
    row.style.gridColumn = "2";
    const label = document.createElement("label");
    label.textContent = "挂轮库：";
    const input = document.createElement("input");
    input.id = prefix + "-box";
    input.readOnly = true;
    controls[prefix + ".box"] = input;
    label.htmlFor = input.id;
    fileFields.box.push(input);
    row.append(label, input, browseButton("浏览…", "box", prefix + "-box-browse"));
    return row;
  }
  function browseButton(text, kind, id) {
    const button = document.createElement("button");
    button.type = "button";
    button.id = id;
    button.textContent = text;
    const picker = document.createElement("input");
    picker.type = "file";
    picker.hidden = true;
    picker.accept = { machine: ".toml", box: ".txt", list: ".csv" }[kind];
    picker.addEventListener("change", async () => {
      const file = picker.files[0];
      if (!file) return;
      keepFile(kind, file.name, new Uint8Array(await file.arrayBuffer()));
      picker.value = "";
    });
    button.addEventListener("click", () => picker.click());
    const both = document.createElement("span");
    both.append(button, picker);
    return both;
  }

  // The result: the sheet or overview in a frame that prints alone, and the JSON.
  function showMessage(text, warning) {
    const box = $("message");
    box.textContent = text;
    box.className = "message no-print" + (warning ? " warning" : "");
    box.hidden = !text;
  }
  function showAnswer(answer, prefix) {
    window.kestrovaLastAnswer = answer;
    $("result-json").textContent = JSON.stringify(answer.document, null, 2);
    const failed = !!answer.failure;
    $("print").hidden = failed;
    $("timing").hidden = failed;
    if (failed) {
      showMessage(answer.failure.message, false);
      $("result").hidden = false;
      $("result-frame").hidden = true;
      const control = controls[prefix + "." + answer.failure.control];
      if (control) control.focus();
      return;
    }
    showMessage(answer.warning || "", true);
    const frame = $("result-frame");
    frame.hidden = false;
    frame.srcdoc = answer.sheet || answer.overview;
    frame.onload = () => {
      // A sheet is A4 wide: on a narrow screen it is shown smaller to fit,
      // and still prints at its own size.
      const doc = frame.contentDocument;
      const natural = doc.documentElement.scrollWidth;
      const room = frame.clientWidth;
      if (natural > room) {
        const style = doc.createElement("style");
        style.textContent = "@media screen { html { zoom: " + (room / natural).toFixed(4) + "; } }";
        doc.head.appendChild(style);
      }
      frame.style.height = doc.documentElement.getBoundingClientRect().height + 24 + "px";
    };
    $("result").hidden = false;
    $("timing").textContent = "用时 " + answer.ms.toFixed(0) + " ms";
  }

  function setupRequest() {
    const texts = {};
    // The description's fields, each named by its key; not the buttons, nor the page's own 挂轮库.
    for (const name of Object.keys(controls)) {
      const element = controls[name];
      if (name.startsWith("setup.") && element.tagName !== "BUTTON" && element.name) {
        texts[name.slice(6)] = asGiven.has(element) ? asGiven.get(element) : element.value;
      }
    }
    return { texts: texts, machine: pathOf("machine"), library: pathOf("box") };
  }
  // The set-up's fields in the address, so that it can be kept or sent as a link.
  function keepAddress() {
    const query = new URLSearchParams();
    for (const key of Object.keys(keys)) {
      const value = asGiven.has(keys[key]) ? asGiven.get(keys[key]) : keys[key].value;
      if (value !== "") query.set(key, value);
    }
    try { history.replaceState(null, "", "?" + query.toString()); } catch (e) { /* file:// in some browsers */ }
  }
  function runSetup(name) {
    if (!engine) return;
    showMessage("", false);
    keepAddress();
    showAnswer(call(name, setupRequest()), "setup");
  }

  let running = false;
  function runJobs() {
    if (running) return;
    showMessage("", false);
    running = true;
    const line = $("jobs-progress");
    const bar = line.querySelector("progress");
    bar.removeAttribute("value");
    line.hidden = false;
    for (const name of Object.keys(controls)) if (name.startsWith("jobs.")) controls[name].disabled = true;
    if (!worker) {
      try {
        worker = startWorker();
      } catch (e) {
        runJobsHere(bar);
        return;
      }
    }
    worker.onmessage = (event) => {
      if (event.data.answer) {
        finishJobs();
        showAnswer(event.data.answer, "jobs");
      } else {
        bar.max = event.data.total;
        bar.value = event.data.done;
      }
    };
    worker.onerror = (event) => {
      finishJobs();
      showMessage("调整总表没有算完：" + (event.message || "后台计算出错"), false);
    };
    worker.postMessage({
      name: "kestrova_jobs",
      request: { machine: pathOf("machine"), library: pathOf("box"), list: pathOf("list") },
      files: fileList(),
    });
  }
  // Where this browser starts no worker: the list runs in the page, which
  // shows the progress between jobs only once it is done.
  function runJobsHere(bar) {
    engine.onProgress = (done, total) => { bar.max = total; bar.value = done; };
    setTimeout(() => {
      const answer = call("kestrova_jobs", { machine: pathOf("machine"), library: pathOf("box"), list: pathOf("list") });
      finishJobs();
      showAnswer(answer, "jobs");
    }, 0);
  }
  function finishJobs() {
    running = false;
    $("jobs-progress").hidden = true;
    for (const name of Object.keys(controls)) if (name.startsWith("jobs.")) controls[name].disabled = false;
  }
  function cancelJobs() {
    if (!running) return;
    worker.terminate();
    worker = null;
    finishJobs();
    showMessage("已取消：没有生成调整总表。", true);
  }

  function showPage(which) {
    for (const page of ["setup", "jobs"]) {
      $("page-" + page).hidden = page !== which;
      $("tab-" + page).setAttribute("aria-selected", String(page === which));
    }
    showMessage("", false);
    $("result").hidden = true;
  }

  for (const kind of Object.keys(FOLDERS)) loadFile(kind);
  $("tab-setup").addEventListener("click", () => showPage("setup"));
  $("tab-jobs").addEventListener("click", () => showPage("jobs"));
  $("print").addEventListener("click", () => $("result-frame").contentWindow.print());

  const script = document.createElement("script");
  script.src = URL.createObjectURL(new Blob([engineText], { type: "text/javascript" }));
  script.onload = async () => {
    engine = await KestrovaEngine({});
    const windows = JSON.parse(engine.ccall("kestrova_describe", "string", [], []));
    buildForm("page-setup", windows.setup, "setup",
              { button: () => runSetup("kestrova_setup"), second: () => runSetup("kestrova_check") });
    buildForm("page-jobs", windows.jobs, "jobs", { button: runJobs, cancel: cancelJobs });
    showFiles();
    $("starting").hidden = true;
    const query = new URLSearchParams(location.search);
    for (const [key, value] of query) {
      if (!keys[key]) continue;
      const element = keys[key];
      element.value = value;
      if (element.value !== value) {
        asGiven.set(element, value);
        const forget = () => asGiven.delete(element);
        element.addEventListener("input", forget, { once: true });
        element.addEventListener("change", forget, { once: true });
      }
    }
    if (query.get("page") === "jobs") showPage("jobs");
    if (query.has("teeth")) runSetup("kestrova_setup");
    else controls["setup.Command1"].focus();
    document.body.dataset.ready = "true";
  };
  document.body.appendChild(script);
})();
