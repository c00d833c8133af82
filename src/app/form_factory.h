#pragma once

#include <memory>

#include "window/application.h"

namespace smetko {

// Every window of the program by its name: the windows of the user interface and the run
// windows of the cleaning.
std::unique_ptr<ui::Window> makeForm(FormId form, ui::Application& app);

}  // namespace smetko
