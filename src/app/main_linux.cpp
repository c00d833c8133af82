#include "platform/platform.h"
#include "startup/basMain.h"

namespace {

// The windows are not built yet: the program ends once Main has decided.
class NoWindows final : public smetko::FormOpener {
public:
    void show(smetko::FormId) override {}
};

}  // namespace

int main(int argc, char** argv) {
    auto process = smetko::platform::processServices(argc, argv);
    auto store = smetko::platform::openSettingsStore();
    NoWindows forms;
    smetko::basMain::Main(*process, *store, forms);
    return 0;
}
