#pragma once

#include <vector>

#include "window/forms.h"

namespace smetko::test {

// Keeps the windows asked for, in order.
class FormsLog final : public FormOpener {
  public:
    void show(FormId form) override { shown.push_back(form); }
    std::vector<FormId> shown;
};

}  // namespace smetko::test
