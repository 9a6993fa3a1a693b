// The browser's engine: what kestrova.html calls, each a C function taking a
// JSON request (UTF-8) and giving a JSON answer that stays valid until the
// next call. The page's files live in the module's own file system, written
// there by the page before a call; nothing else is read or written.
//
//   kestrova_describe()  -> {"setup": {…controls…}, "jobs": {…}}
//   kestrova_setup({"texts": {"Text2": "113", …}, "machine": "/kestrova/机床.toml",
//                   "library": "/kestrova/挂轮库.txt"})
//     -> {"sheet": "<!DOCTYPE html>…", "document": {…}, "warning": null}
//     or {"failure": {"message": "齿数无效：…", "control": "Text2"}, "document": {"error": …}}
//   kestrova_check(the same request, with the check's fields) -> the same, the sheet being 验算
//   kestrova_jobs({"machine": …, "library": …, "list": "/kestrova/工件清单.csv"})
//     -> {"overview": "<!DOCTYPE html>…", "document": {…}, "warning": …}, progress
//        reported to the page between jobs
#include <emscripten/emscripten.h>

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/check_run.h"
#include "app/jobs_run.h"
#include "app/run_document.h"
#include "app/setup_run.h"
#include "app/window_description.h"
#include "base/utf.h"
#include "base/version.h"
#include "pages/setup_sheet.h"

using nlohmann::json;

namespace kestrova::web {

namespace {

// The query string's name of each field a page's control holds.
const char* FieldKey(Field field) {
  switch (field) {
    case Field::Machine: return "machine";
    case Field::Teeth: return "teeth";
    case Field::Module: return "module";
    case Field::Angle: return "angle";
    case Field::Starts: return "starts";
    case Field::Hand: return "hand";
    case Field::HobHand: return "hob_hand";
    case Field::LeadAngle: return "lead_angle";
    case Field::FaceWidth: return "face_width";
    case Field::Feed: return "feed";
    case Field::FeedDirection: return "feed_direction";
    case Field::PressureAngle: return "pressure_angle";
    case Field::Shift: return "shift";
    case Field::Grade: return "grade";
    case Field::ThicknessDeviation: return "thickness_deviation";
    case Field::IndexTrain: return "index_train";
    case Field::EfPair: return "ef";
    case Field::DifferentialTrain: return "differential_train";
    case Field::Direction: return "direction";
    case Field::FeedGears: return "feed_gears";
    case Field::FeedBox: return "feed_box";
    case Field::JobList: return "list";
    default: return "";
  }
}

// Fields that hold only a number, for a phone's numeric keyboard: whole
// numbers, or numbers with a point.
const char* Keyboard(Field field) {
  switch (field) {
    case Field::Teeth:
    case Field::Starts:
    case Field::Grade: return "numeric";
    case Field::FaceWidth:
    case Field::Feed: return "decimal";
    default: return "text";
  }
}

const char* KindWord(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return "label";
    case ControlKind::TextField: return "text";
    case ControlKind::Choice: return "choice";
    case ControlKind::Button: return "button";
    case ControlKind::Browse: return "browse";
    case ControlKind::Progress: return "progress";
    case ControlKind::Cancel: return "cancel";
    case ControlKind::SecondButton: return "second";
  }
  return "";
}

json Describe(const WindowDescription& window) {
  json controls = json::array();
  for (const ControlDescription& c : window.controls) {
    json control = {{"name", std::string(c.name)},
                    {"kind", KindWord(c.kind)},
                    {"text", ToUtf8(c.text)},
                    {"key", FieldKey(c.field)},
                    {"keyboard", Keyboard(c.field)},
                    {"left", c.left}};
    if (c.kind == ControlKind::Choice) {
      json choices = json::array();
      for (std::u16string_view choice : ChoiceTexts(c.choices)) choices.push_back(ToUtf8(choice));
      control["choices"] = choices;
    }
    controls.push_back(control);
  }
  return {{"caption", ToUtf8(window.caption)}, {"width", window.client_width}, {"controls", controls}};
}

std::string g_answer;

const char* Answer(const json& answer) {
  g_answer = answer.dump();
  return g_answer.c_str();
}

// A failure as the page shows it: the message, and the control to focus.
json FailureAnswer(const RunFailure& failure, const WindowDescription& window) {
  return {{"failure",
           {{"message", ToUtf8(failure.message())},
            {"control", failure.field() == Field::Library ? std::string("box")  // the page's own 挂轮库 field
                                                            : std::string(FieldControlName(window, failure.field()))}}},
          {"document", FailureDocument(failure)}};
}

// The answer of `work` on the request, or of the failure it throws, which
// names the control of `window` to focus.
template <typename Work>
const char* Answered(const WindowDescription& window, const char* request_text, Work work) {
  try {
    return Answer(work(json::parse(request_text)));
  } catch (const RunFailure& failure) {
    return Answer(FailureAnswer(failure, window));
  }
}

std::u16string Text(const json& request, const char* key) {
  const auto found = request.find(key);
  return found != request.end() && found->is_string() ? FromUtf8(found->get<std::string>()) : std::u16string();
}

// The texts of 机床调整's controls; the machine's field names the profile the
// page wrote.
std::u16string ControlText(const json& request, std::string_view name) {
  if (name == FieldControlName(SetupWindowDescription(), Field::Machine)) return Text(request, "machine");
  const json& texts = request.at("texts");
  const auto found = texts.find(std::string(name));
  return found != texts.end() && found->is_string() ? FromUtf8(found->get<std::string>()) : std::u16string();
}

SetupTexts SetupTextsOf(const json& request) {
  SetupTexts texts = SetupTextsFrom([&](std::string_view name) { return ControlText(request, name); });
  if (const std::u16string library = Text(request, "library"); !library.empty()) texts.library = library;
  return texts;
}

json Utf8(const std::optional<std::u16string>& text) { return text ? json(ToUtf8(*text)) : json(nullptr); }

}  // namespace

}  // namespace kestrova::web

// Reports jobs done to the page (or the worker's page) between jobs.
EM_JS(void, kestrova_progress, (int done, int total), {
  if (typeof Module["onProgress"] === "function") Module["onProgress"](done, total);
});

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* kestrova_describe() {
  using namespace kestrova;
  return web::Answer({{"setup", web::Describe(SetupWindowDescription())},
                      {"jobs", web::Describe(JobsWindowDescription())},
                      {"version", std::string(kVersion)}});
}

EMSCRIPTEN_KEEPALIVE const char* kestrova_setup(const char* request_text) {
  using namespace kestrova;
  return web::Answered(SetupWindowDescription(), request_text, [](const json& request) -> json {
    const SetupResult result = SetupRun(web::SetupTextsOf(request));
    return {{"sheet", SetupSheetHtml(result, {CreatedText(std::chrono::system_clock::now()), std::string(kVersion), {}})},
            {"document", SetupDocument(result)},
            {"warning", web::Utf8(SetupWarning(result))}};
  });
}

EMSCRIPTEN_KEEPALIVE const char* kestrova_check(const char* request_text) {
  using namespace kestrova;
  return web::Answered(SetupWindowDescription(), request_text, [](const json& request) -> json {
    const CheckTexts trains = CheckTextsFrom([&](std::string_view name) { return web::ControlText(request, name); });
    const CheckRunResult run = CheckRun(web::SetupTextsOf(request), trains);
    return {{"sheet", CheckSheetPage(run, std::chrono::system_clock::now())},
            {"document", CheckDocument(run)},
            {"warning", web::Utf8(CheckWarning(run))}};
  });
}

EMSCRIPTEN_KEEPALIVE const char* kestrova_jobs(const char* request_text) {
  using namespace kestrova;
  return web::Answered(JobsWindowDescription(), request_text, [](const json& request) -> json {
    const JobsTexts texts{web::Text(request, "machine"), web::Text(request, "list")};
    const std::u16string library = web::Text(request, "library");
    const JobsInput input =
        ReadJobsInput(texts, library.empty() ? std::nullopt : std::optional<std::u16string>(library));
    JobsProgress progress;
    progress.report = [](std::size_t done, std::size_t total) {
      kestrova_progress(static_cast<int>(done), static_cast<int>(total));
    };
    // One job at a time: the page's worker is one thread.
    const JobsResult run = JobsRun(input.list, input.machine, 1, progress);
    return {{"overview",
             JobOverviewPage(run, texts.list_file, input.machine.profile, std::chrono::system_clock::now())},
            {"document", JobsDocument(run)},
            {"warning", web::Utf8(JobsWarning(run))}};
  });
}

}  // extern "C"
