#include "platform/report_path.h"

namespace kestrova::platform {

std::filesystem::path ReportPath() { return std::filesystem::path(L"d:\\Marlune.txt"); }

std::u16string TextEditorProgram() { return u"notepad"; }

}  // namespace kestrova::platform
