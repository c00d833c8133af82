#include <windows.h>

#include "platform/platform.h"
#include "startup/basMain.h"

namespace {

// The windows are not built yet: the program ends once Main has decided.
class NoWindows final : public smetko::FormOpener {
public:
    void show(smetko::FormId) override {}
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    auto process = smetko::platform::processServices(0, nullptr);
    auto store = smetko::platform::openSettingsStore();
    NoWindows forms;
    smetko::basMain::Main(*process, *store, forms);
    return 0;
}
