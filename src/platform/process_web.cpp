// The browser and node start no programs: the page shows its sheet itself,
// and kestrova-cli under node writes files only.
#include <string>

#include "base/run_failure.h"
#include "platform/process.h"

namespace kestrova::platform {

void SetWhileWaiting(void (*)()) {}

void StartProgram(const std::u16string& program, const std::filesystem::path&) {
  throw RunFailure(FailureKind::EditorNotStarted, program + u"（网页版不启动其他程序）");
}

void OpenInBrowser(const std::filesystem::path&) {
  throw RunFailure(FailureKind::BrowserNotStarted, u"网页版不启动浏览器，调整卡已写好");
}

}  // namespace kestrova::platform
