#pragma once

#include <memory>

#include "ui/application.h"

namespace smetko {

// The program's windows by name; nullptr for those not built yet.
std::unique_ptr<ui::Window> makeForm(FormId form, ui::Application& app);

}  // namespace smetko
