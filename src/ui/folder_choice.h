#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "window/controls.h"

namespace smetko::ui {

// What a folder is checked for: a run that starts now, or a profile stored for later runs (whose
// folder may be missing for now, a stick not plugged in).
enum class FolderUse { RunNow, Stored };

// A check box of a setup window's frame, one row of its steps, at left 120, as the folder
// choice's own box is; what the step would free stands at its right (see StepSizes).
inline constexpr int kSetupCheckBoxWidth = 3855;
Declaration setupCheckBox(Frame& frame, const char* name, int top, std::string text);

// The folder of the selected-folder step, as frmNaS and frmUNaS both carry it: the check box
// ch5 that switches the step on, the text box txtDir with the folder and the browse button
// cmdDir. txtDir and cmdDir are enabled exactly when ch5 is ticked, whoever changes it.
class FolderChoice {
  public:
    // Placed in the frame with the check box's top at checkTop and the folder row 360 lower.
    FolderChoice(Window& window, Frame& frame, int checkTop);

    // The browse step: the system's folder dialog; a chosen folder goes into txtDir with a final
    // separator. A cancelled dialog or an item without a path changes nothing.
    void cmdDir_Click();

    // The values of "Dir" (a flag) and "UserF" (the text) as the window saves them: "Dir" is "0"
    // while the text is empty, otherwise the state of ch5; "UserF" is the text as it stands.
    std::string dirValue() const;
    std::string userFolderValue() const;

    // Why the step would refuse the folder; None when ch5 is clear, the text is empty, or the
    // step may empty the folder.
    FolderRefusal check(FileSystem& fileSystem) const;

    // Before a save: true when the folder may be saved; otherwise the user is told why the step
    // would refuse it (the window stays as it is). A stored profile's folder that is missing now
    // is saved, with a warning.
    bool confirmFolder(FolderUse use);

    CheckBox ch5;
    TextBox txtDir;
    Button cmdDir;

  private:
    void applyEnableRule();

    Window& window_;
};

}  // namespace smetko::ui
