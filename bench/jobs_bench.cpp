// A week's job list on the shop box: 100 jobs, 20 of them primes the box
// cannot index (differential indexing), with the gears to buy; on one
// thread and on two.
#include <benchmark/benchmark.h>

#include <string>

#include "app/jobs_run.h"
#include "base/utf.h"

namespace {

kestrova::JobList HundredJobs() {
  std::string csv = "名称,齿数,模数,螺旋角,旋向\n";
  const int primes[] = {101, 103, 107, 109, 113, 127, 131, 137, 139, 149};
  for (int i = 0; i < 100; ++i) {
    const int teeth = i < 20 ? primes[i % 10] : 24 + (i * 7) % 90;
    const std::string angle = i % 3 == 0 ? "0" : "\"9°9'9\"\"\"";
    csv += "J-" + std::to_string(i) + "," + std::to_string(teeth) + ",3," + angle + "," + (i % 2 ? "左" : "右") + "\n";
  }
  return kestrova::ParseJobList(csv, u"bench.csv");
}

// `list` on the example machine, on range(0) threads.
void RunJobs(benchmark::State& state, const kestrova::JobList& list) {
  const std::u16string machine_file = kestrova::FromUtf8(KESTROVA_EXAMPLES "/机床.toml");
  for (auto _ : state) {
    // The machine is read in every run, as a run of the window reads it.
    const kestrova::SetupMachine machine = kestrova::ReadSetupMachine(machine_file, std::nullopt);
    benchmark::DoNotOptimize(kestrova::JobsRun(list, machine, static_cast<unsigned>(state.range(0))));
  }
}

void BM_HundredJobs(benchmark::State& state) { RunJobs(state, HundredJobs()); }

BENCHMARK(BM_HundredJobs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A shop's year: 1,000 jobs, 200 of them primes the box cannot index, with
// repeats as real lists have (the same part made again in other batches).
kestrova::JobList ThousandJobs() {
  std::string csv = "名称,齿数,模数,螺旋角,旋向,齿宽\n";
  const int primes[] = {101, 103, 107, 109, 113, 127, 131, 137, 139, 149,
                        151, 157, 163, 167, 173, 179, 181, 191, 193, 197};
  const char* const modules[] = {"2", "2.5", "3", "4"};
  for (int i = 0; i < 1000; ++i) {
    const int teeth = i % 5 == 0 ? primes[(i / 5) % 20] : 20 + (i * 37) % 130;
    const std::string angle = i % 3 == 0 ? "0" : (i % 3 == 1 ? "\"9°9'9\"\"\"" : "15");
    csv += "J-" + std::to_string(i) + "," + std::to_string(teeth) + "," + modules[i % 4] + "," + angle + "," +
           (i % 2 ? "左" : "右") + "," + std::to_string(20 + (i % 4) * 10) + "\n";
  }
  return kestrova::ParseJobList(csv, u"bench.csv");
}

void BM_ThousandJobs(benchmark::State& state) { RunJobs(state, ThousandJobs()); }

BENCHMARK(BM_ThousandJobs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
