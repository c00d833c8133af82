#pragma once

#include "platform/process.h"
#include "settings/settings_store.h"
#include "ui/forms.h"

namespace smetko::basMain {

// The program's start: ends at once in a second instance; "/u1" or "/u2" (in any case) runs that
// profile in the start-up run window unless the once-a-day rule stops it; anything else shows
// the splash window. Opens at most one window and returns.
void Main(ProcessServices& process, SettingsStore& store, FormOpener& forms);

}  // namespace smetko::basMain
