// The workpiece's accuracy grade as tolerances in µm, and the verdict on a
// set-up's lead deviation against the helix slope tolerance fHβ.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// GB/T 10095.1-2008 is ISO 1328-1:1995: grades 0..12, the formulas at grade
// 5 over the geometric means of d, mn and b's intervals. ISO 1328-1:2013:
// classes 1..11, the formulas over d, mn and b themselves.
enum class ToleranceStandard { Gb2008, Iso2013 };

// "GB/T 10095.1-2008" or "ISO 1328-1:2013".
std::string_view StandardName(ToleranceStandard standard);

// The grades a standard has: 0..12 or 1..11.
int LowestGrade(ToleranceStandard standard);
int HighestGrade(ToleranceStandard standard);

struct GradeGear {
  long long teeth = 0;
  double reference_diameter = 0;  // d, mm
  double module = 0;              // mn, mm
  std::optional<double> face_width;  // b, mm
  double helix_deg = 0;           // |β|
};

struct Tolerances {
  ToleranceStandard standard = ToleranceStandard::Gb2008;
  int grade = 7;
  // Each rounded as the standards round; none where left out.
  std::optional<double> single_pitch;  // fpt
  std::optional<double> total_pitch;   // Fp
  std::optional<double> profile;       // Fα
  std::optional<double> helix;         // Fβ (none without b)
  std::optional<double> helix_slope;   // fHβ (none without b)
  std::string left_out;  // why none are given: the gear lies outside the standard (UTF-8); empty otherwise
};

// A tolerance rounded as both standards round it: from 10 µm to a whole µm,
// from 5 µm to 0.5 µm, below to 0.1 µm; halves away from zero.
//   RoundTolerance(12.5) -> 13, RoundTolerance(7.25) -> 7.5, RoundTolerance(4.96) -> 5
double RoundTolerance(double um);

// z 57, mn 2, spur, b 30, 2008 grade 7 -> fpt 11, Fp 37, Fα 12, Fβ 17, fHβ 12.
Tolerances TolerancesOf(ToleranceStandard standard, int grade, const GradeGear& gear);

// How much of fHβ a set-up's lead deviation uses: 合格 up to a third, 注意
// up to all of it, 超差 beyond.
enum class LeadVerdict { Ok, Caution, Out };
LeadVerdict JudgeLead(double deviation_um, double helix_slope_um);

// "合格", "注意" or "超差"; for JSON "ok", "caution" or "out".
std::string_view VerdictWord(LeadVerdict verdict);
std::string_view VerdictId(LeadVerdict verdict);

}  // namespace kestrova
