// A set-up run's surroundings: a fake drive D: and browser, and the shop
// example (机床.toml and 挂轮库.txt) copied into the work folder.
#pragma once

#include <filesystem>

#include "app/setup_run.h"
#include "app/window_description.h"
#include "test_files.h"

namespace kestrova::testing {

class SetupEnvironment : public RunEnvironment {
 protected:
  void SetUp() override {
    RunEnvironment::SetUp();
    for (const char* name : {"机床.toml", "挂轮库.txt"}) {
      std::filesystem::copy_file(std::filesystem::path(KESTROVA_EXAMPLES) / name, work() / name);
    }
  }
  // z = 57 on the shop example, with λ and B.
  SetupTexts Texts() const {
    SetupTexts texts = InitialSetupTexts();
    texts.machine_file = (work() / "机床.toml").u16string();
    texts.teeth = u"57";
    texts.lead_angle = u"3°5'";
    texts.face_width = u"40";
    return texts;
  }
};

}  // namespace kestrova::testing
