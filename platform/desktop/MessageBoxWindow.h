#pragma once

#include "platform/MessageBox.h"

#include <memory>

class QMessageBox;

namespace platform {

// The box that shows `call` as a modal window, ready to run; its text is plain text.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxCall& call);

// From now on every box is a modal window over its parent window: the
// presenter of the window program.
void showMessageBoxesAsWindows();

} // namespace platform
