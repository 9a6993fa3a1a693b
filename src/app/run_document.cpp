/*
 * Turns run results into nlohmann::json documents. SetupDocument writes a whole set-up: machine,
 * workpiece, the gear card through AddGearCard, feed, and each ranked setup with its index and
 * differential trains. CheckDocument starts from that document, drops setups and exact_failure,
 * and overwrites or adds keys with a check's findings. FailureDocument gives the error object with
 * kind, message and add_gear. JobsDocument puts one setup or failure document per job, with its
 * line, name and sheet, under a summary. Small helpers turn absent optionals into JSON null, so
 * those keys are present either way.
 */
#include "app/run_document.h"

#include <array>
#include <optional>
#include <string>

#include "app/check_run.h"
#include "app/setup_run.h"
#include "base/utf.h"
#include "platform/file.h"
#include "setup/figure_text.h"

namespace kestrova {

namespace {

using nlohmann::json;

// Short aliases for the UTF-8 and display-path conversions used in the large initializers below.
std::string Text(const std::u16string& text) { return ToUtf8(text); }
std::string Path(const std::filesystem::path& path) { return PathText(path); }

// An absent value becomes JSON null rather than a missing key, so readers see the same keys
// whether or not a figure exists.
json OrNull(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }
json OrNull(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

// A present pair becomes a two-element array [first, second]; otherwise the value is null.
json Pair(const std::optional<std::array<double, 2>>& pair) {
  return pair ? json::array({(*pair)[0], (*pair)[1]}) : json(nullptr);
}

// Same null-or-value rule as OrNull, for optional flags.
json OrNullOf(const std::optional<bool>& value) { return value ? json(*value) : json(nullptr); }

// The gear's own figures: `gear`, `measurement` and `accuracy`.
void AddGearCard(json& document, const GearCard& card) {
  const ToothForm& form = card.form;
  const GearGeometry& g = card.geometry;
  document["gear"] = {{"pressure_angle_deg", form.pressure_deg},
                      {"shift", form.shift},
                      {"addendum", form.addendum},
                      {"root_clearance", form.root_clearance},
                      {"reference_diameter_mm", g.reference_diameter},
                      {"tip_diameter_mm", g.tip_diameter},
                      {"root_diameter_mm", g.root_diameter},
                      {"base_diameter_mm", g.base_diameter},
                      {"transverse_pressure_angle_deg", g.transverse_pressure_deg},
                      {"base_helix_angle_deg", g.base_helix_deg},
                      {"whole_depth_mm", g.whole_depth},
                      {"form_diameter_mm", OrNull(g.form_diameter)},
                      {"undercut", g.undercut},
                      {"least_shift", g.least_shift},
                      {"tip_land_mm", g.tip_land},
                      {"tip_too_thin", g.tip_too_thin}};
  const Measurement& m = card.measurement;
  // Indexed by card.ball_source's underlying value, so the entries must follow the enum's order;
  // the last two values both print as "rule".
  const char* const sources[] = {"given", "shop", "rule", "rule"};
  document["measurement"] = {{"span", m.span ? json(*m.span) : json(nullptr)},
                             {"span_given", card.span_given},
                             {"thickness_deviation_um", Pair(card.thickness_deviation_um)},
                             {"base_tangent_mm", OrNull(m.base_tangent)},
                             {"base_tangent_contact_mm", OrNull(m.base_tangent_contact)},
                             {"base_tangent_limits_mm", Pair(m.base_tangent_limits)},
                             {"base_tangent_fits", OrNullOf(m.base_tangent_fits)},
                             {"ball_mm", OrNull(card.ball)},
                             {"balls_that_fit_mm", Pair(card.balls_that_fit)},
                             {"ball_from", sources[static_cast<int>(card.ball_source)]},
                             {"over_balls_mm", OrNull(m.over_balls)},
                             {"over_balls_contact_mm", OrNull(m.over_balls_contact)},
                             {"over_balls_limits_mm", Pair(m.over_balls_limits)},
                             {"infeed_per_base_tangent", OrNull(m.infeed_per_base_tangent)},
                             {"infeed_per_over_balls", OrNull(m.infeed_per_over_balls)}};
  const Tolerances& t = card.accuracy;
  // An empty left_out list is written as null, not as an empty array.
  document["accuracy"] = {{"standard", std::string(StandardName(t.standard))},
                          {"grade", t.grade},
                          {"single_pitch_um", OrNull(t.single_pitch)},
                          {"total_pitch_um", OrNull(t.total_pitch)},
                          {"profile_um", OrNull(t.profile)},
                          {"helix_um", OrNull(t.helix)},
                          {"helix_slope_um", OrNull(t.helix_slope)},
                          {"left_out", t.left_out.empty() ? json(nullptr) : json(t.left_out)}};
}

}  // namespace

json SetupDocument(const SetupResult& result) {
  const MachineProfile& machine = result.profile;
  json ef = json::array();
  // Each (e, f) pair becomes a two-element array inside index_ef.
  for (const auto& [e, f] : machine.index_ef) ef.push_back({e, f});
  json document;
  // index_constant is a plain number when its denominator is 1, otherwise a [value, den] pair; for
  // example, 7 with den 2 gives [7, 2].
  document["machine"] = {{"name", Text(machine.name)},
                         {"file", Path(machine.file)},
                         {"differential_constant", machine.differential_constant},
                         {"differential_constant_text", machine.differential_text},
                         {"index_constant", machine.index_constant_den == 1
                                                ? json(machine.index_constant)
                                                : json({machine.index_constant, machine.index_constant_den})},
                         {"index_ef", ef},
                         {"clearance", machine.clearance},
                         {"gear_module", machine.gear_module},
                         {"library", Path(result.library)},
                         {"buyable", {machine.buyable_low, machine.buyable_high}},
                         {"shaft_distance", OrNull(machine.shaft_distance)}};
  // Built once and reused in the top-level "hands" entry, so both places show the same words.
  const json hands = {{"workpiece", Text(std::u16string(HandText(result.hand)))},
                      {"hob", Text(std::u16string(HandText(result.hob_hand)))}};
  document["workpiece"] = {{"teeth", result.teeth},       {"module", result.inputs.module},
                           {"angle_deg", result.inputs.angle_deg}, {"starts", result.inputs.starts},
                           {"hands", hands},             {"face_width", OrNull(result.face_width_mm)},
                           {"hob_lead_angle_deg", OrNull(result.lead_angle_deg)}};
  AddGearCard(document, result.card);
  document["differential_target"] = OrNull(result.differential_target);
  // Any method other than Differential is written as "exact".
  document["method"] = result.method == SetupMethod::Differential ? "differential" : "exact";
  // feed is always present; it stays null when the result has no feed choice.
  document["feed"] = nullptr;
  if (result.feed) {
    const FeedChoice& feed = *result.feed;
    document["feed"] = {{"gears", {feed.a1, feed.b1}},
                        {"box", {feed.g1, feed.g2}},
                        {"mm_per_turn", feed.mm_per_turn},
                        {"wanted", feed.wanted},
                        {"direction", result.feed_up ? "向上" : "向下"}};
  }
  // exact_failure is added only when the exact method failed; otherwise the key is absent, not
  // null.
  if (result.exact_failure) {
    const RunFailure& failure = *result.exact_failure;
    document["exact_failure"] = {{"kind", std::string(KindId(failure.kind()))},
                                 {"message", Text(failure.message())},
                                 {"add_gear", failure.gear_to_add() ? json(*failure.gear_to_add()) : json(nullptr)}};
  }
  json setups = json::array();
  for (const SetupChoice& setup : result.setups) {
    const IndexChoice& index = setup.index;
    const auto& g = index.train.gears;
    // The index train's four gears are arranged by the profile's mount rule; the optional is
    // dereferenced unchecked.
    const auto index_mount = *SetupArrangement(g[0], g[1], g[2], g[3], result.mount_rule);
    // Keys start as null so every setup entry has the same shape; "u" is added only when indexing
    // data exists.
    json entry = {{"rank", setup.rank},
                  {"index",
                   {{"e", index.e},
                    {"f", index.f},
                    {"target", {index.target.p, index.target.q}},
                    {"gears", g},
                    {"mount", index_mount.gears},
                    {"swapped", std::string(index_mount.swapped)}}},
                  {"differential", nullptr},
                  {"delta", nullptr},
                  {"z0", nullptr},
                  {"direction", nullptr}};
    if (setup.indexing) {
      entry["delta"] = {setup.indexing->delta.num, setup.indexing->delta.den};
      entry["z0"] = {setup.indexing->z0.num, setup.indexing->z0.den};
      entry["u"] = setup.indexing->u;
    }
    // Direction returning 0 leaves "direction" null; a positive value gives "same" and a negative
    // value gives "opposite".
    if (const int direction = Direction(result, setup)) entry["direction"] = direction > 0 ? "same" : "opposite";
    if (setup.differential) {
      // Ranks start at 1, so rank r reads result.differential[r-1].
      const RankSetup& d = result.differential[static_cast<std::size_t>(setup.rank - 1)];
      entry["differential"] = {{"gears", {d.row.a2, d.row.b2, d.row.c2, d.row.d2}},
                               {"mount", d.mounting->gears},
                               {"swapped", std::string(d.mounting->swapped)},
                               {"ratio", *d.ratio},
                               {"error", d.row.error},
                               {"target", setup.differential_target},
                               {"helix_angle_deg", OrNull(d.helix_angle_deg)},
                               {"helix_angle_error_arcsec", OrNull(d.helix_angle_error_arcsec)},
                               {"helix_deviation_um", OrNull(d.helix_deviation_um)},
                               {"warning", d.warning ? json(*d.warning) : json(nullptr)},
                               {"verdict", d.verdict ? json(std::string(VerdictId(*d.verdict))) : json(nullptr)},
                               {"tolerance_share", OrNull(d.tolerance_share)}};
    }
    setups.push_back(entry);
  }
  document["setups"] = setups;
  document["setting_angle_deg"] = OrNull(result.setting.angle_deg);
  // Adds the hand relation from the setting to the workpiece and hob hand words.
  document["hands"] = {{"workpiece", hands["workpiece"]}, {"hob", hands["hob"]}, {"relation", RelationWords(result.setting)}};
  return document;
}


// The base failure shape with add_gear null. The RunFailure overload fills add_gear when the
// failure names a gear.
json FailureDocument(std::string_view kind, const std::u16string& message) {
  return {{"error", {{"kind", std::string(kind)}, {"message", ToUtf8(message)}, {"add_gear", nullptr}}}};
}

json FailureDocument(const RunFailure& failure) {
  json document = FailureDocument(KindId(failure.kind()), failure.message());
  if (failure.gear_to_add()) document["error"]["add_gear"] = *failure.gear_to_add();
  return document;
}

// Each job gets its setup document when a result exists, including an unusable one. Otherwise it
// gets the failure document of its failure. sheets and sheet_failures may be shorter than jobs;
// missing entries add nothing.
json JobsDocument(const JobsResult& run, const std::vector<std::optional<std::filesystem::path>>& sheets,
                  const std::vector<std::optional<RunFailure>>& sheet_failures) {
  json jobs = json::array();
  for (std::size_t i = 0; i < run.jobs.size(); ++i) {
    const JobOutcome& job = run.jobs[i];
    json entry = job.result ? SetupDocument(*job.result) : FailureDocument(*job.failure);
    entry["line"] = job.line;
    entry["name"] = ToUtf8(job.name);
    if (i < sheets.size() && sheets[i]) entry["sheet"] = PathText(*sheets[i]);
    if (i < sheet_failures.size() && sheet_failures[i]) {
      // A sheet failure replaces any sheet path with null and adds the failure's error object as
      // sheet_error.
      entry["sheet"] = nullptr;
      entry["sheet_error"] = FailureDocument(*sheet_failures[i])["error"];
    }
    jobs.push_back(entry);
  }
  json gears = json::array();
  // Each gear to buy is listed with the lines of the jobs it makes exact.
  for (const GearForJobs& gear : run.summary.gears_to_buy) gears.push_back({{"teeth", gear.teeth}, {"jobs", gear.lines}});
  return {{"jobs", jobs},
          {"summary",
           {{"exact", run.summary.exact},
            {"differential", run.summary.differential},
            {"failed", run.summary.failed},
            {"gears_to_buy", gears}}}};
}

namespace {

std::string MethodId(CheckMethod method) {
  // Any method that is neither Exact nor Differential is written as "wrong".
  return method == CheckMethod::Exact ? "exact" : method == CheckMethod::Differential ? "differential" : "wrong";
}


}  // namespace

json CheckDocument(const CheckRunResult& run) {
  const CheckProblem& p = run.problem;
  const CheckResult& c = run.check;
  // Reuses the setup document for machine, workpiece and gear card, then removes the ranked setups
  // and exact_failure, which a check does not produce.
  json document = SetupDocument(run.job);
  for (const char* part : {"setups", "exact_failure"}) document.erase(part);
  document["method"] = MethodId(c.method);
  document["right"] = c.Right();
  document["index_first"] = c.index_first;
  // The check's delta as a [num, den] pair, or null when the check has none.
  document["delta"] = c.delta ? json::array({c.delta->num, c.delta->den}) : json(nullptr);
  document["index"] = {{"gears", p.index},
                       {"e", p.e},
                       {"f", p.f},
                       {"ratio", {c.ratio.p, c.ratio.q}},
                       {"indexes_teeth", {c.indexes.num, c.indexes.den}}};
  // Replaces the setup's feed; this version carries no "wanted" value.
  document["feed"] = nullptr;
  if (run.feed) {
    document["feed"] = {{"gears", {run.feed->a1, run.feed->b1}},
                        {"box", {run.feed->g1, run.feed->g2}},
                        {"mm_per_turn", run.feed->mm_per_turn},
                        {"direction", run.job.feed_up ? "向上" : "向下"}};
  }
  document["differential"] = nullptr;
  if (c.differential) {
    const CheckedDifferential& d = *c.differential;
    // Any p.direction that is not positive, including 0, is written as "opposite".
    document["differential"] = {{"gears", *p.differential},
                                {"ratio", d.ratio},
                                {"needed", d.needed},
                                {"direction", p.direction > 0 ? "same" : "opposite"},
                                {"direction_wrong", d.direction_wrong},
                                {"error", d.error},
                                {"helix_angle_deg", OrNull(d.helix_angle_deg)},
                                {"lead_mm", OrNull(d.lead_mm)},
                                {"helix_deviation_um", OrNull(d.helix_deviation_um)},
                                {"warning", OrNull(d.warning)},
                                {"verdict", d.verdict ? json(std::string(VerdictId(*d.verdict))) : json(nullptr)},
                                {"tolerance_share", OrNull(d.tolerance_share)}};
  }
  // fits is true only when neither the index nor the differential mounting reports a problem.
  document["mounting"] = {{"fits", !c.index_mounting && !c.differential_mounting},
                          {"index", OrNull(c.index_mounting)},
                          {"differential", OrNull(c.differential_mounting)}};
  document["not_in_box"] = c.not_in_box;
  return document;
}


// Paths are shown in platform display form as UTF-8; JobsDocument uses this for sheet paths.
std::string PathText(const std::filesystem::path& path) { return ToUtf8(platform::DisplayPath(path)); }

// same_hand picks one of the two relation labels.
std::string RelationWords(const HobSetting& setting) { return setting.same_hand ? "同旋向" : "异旋向"; }

}  // namespace kestrova
